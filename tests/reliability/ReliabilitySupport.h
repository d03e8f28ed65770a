#pragma once

// Runs the crash child (CrashChild.cpp) and reads what it reported; gives the seed of a test's
// random moments, printed so that a failure can be replayed with KOVRA_CRASH_SEED.

#include "CrashRows.h"
#include "Engine.h"

#include <QByteArrayList>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <random>

namespace kovra::test {

inline unsigned crashSeed(const char *test)
{
    const unsigned seed = qEnvironmentVariableIsSet("KOVRA_CRASH_SEED")
        ? unsigned(qEnvironmentVariableIntValue("KOVRA_CRASH_SEED"))
        : std::random_device {}();
    std::cout << test << ": seed " << seed << " (KOVRA_CRASH_SEED=" << seed << " replays it)\n";
    return seed;
}

class Child {
public:
    explicit Child(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(KOVRA_CRASH_CHILD));
        m_process.setArguments(arguments);
        m_process.start();
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits for the child's "R": it has opened the database.
    bool ready()
    {
        while (!m_out.contains("R\n")) {
            if (!m_process.waitForReadyRead(20000))
                return false;
            m_out += m_process.readAllStandardOutput();
        }
        return true;
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool finish(int milliseconds = 60000) { return m_process.waitForFinished(milliseconds); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }

    // The lines reported, the ones after the kill included.
    QByteArrayList lines()
    {
        m_out += m_process.readAllStandardOutput();
        QByteArrayList all = m_out.split('\n');
        all.removeAll(QByteArray());
        return all;
    }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QByteArray m_out;
};

// "ok" from PRAGMA integrity_check, or what it reported instead.
inline QString integrity(Connection &db)
{
    auto rs = db.openRecordset(QStringLiteral("PRAGMA integrity_check"));
    QStringList out;
    for (; !rs->EOF(); rs->MoveNext())
        out << rs->text(0);
    return out.join(u'\n');
}

} // namespace kovra::test
