#pragma once

// Runs the crash child (CrashChild.cpp) and reads what it reported; the seed of a test's
// random moments, printed so that a failure can be replayed with KOVRA_CRASH_SEED.

#include "ChildProcess.h"
#include "CrashRows.h"
#include "Engine.h"

#include <QByteArrayList>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace kovra::test {

// The crash child, with the lines it reported, the ones after the kill included.
class Child : public ChildProcess {
public:
    explicit Child(const QStringList &arguments)
        : ChildProcess(QStringLiteral(KOVRA_CRASH_CHILD), arguments)
    {
    }
    QByteArrayList lines()
    {
        QByteArrayList all = output().split('\n');
        all.removeAll(QByteArray());
        return all;
    }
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
