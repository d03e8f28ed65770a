#pragma once

// A helper program of a test run as a process of its own: it says "R" on a line when it is ready,
// reports in lines on its output, and may be killed at any moment. Also the seed of a test's
// random moments, printed so that a failure can be replayed with KOVRA_CRASH_SEED.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <iostream>
#include <random>

namespace kovra::test {

inline unsigned crashSeed(const char *test = nullptr)
{
    const unsigned seed = qEnvironmentVariableIsSet("KOVRA_CRASH_SEED")
        ? unsigned(qEnvironmentVariableIntValue("KOVRA_CRASH_SEED"))
        : std::random_device {}();
    if (test)
        std::cout << test << ": ";
    std::cout << "seed " << seed << " (KOVRA_CRASH_SEED=" << seed << " replays it)\n";
    return seed;
}

// What a command-line tool of the build said, run to its end.
struct ToolRun {
    int exitCode = -1; // -1: it crashed or did not end
    QString out;
    QString err;
};

inline ToolRun runTool(const QString &program, const QStringList &arguments, int milliseconds = 120000)
{
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(milliseconds);
    ToolRun r;
    r.exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

class ChildProcess {
public:
    ChildProcess(const QString &program, const QStringList &arguments)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.start();
    }
    ~ChildProcess()
    {
        if (m_process.state() != QProcess::NotRunning)
            kill();
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Waits for the child's "R".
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
    void write(const QByteArray &line) { m_process.write(line); }
    // Everything the child wrote to its output so far, the part after a kill included.
    QByteArray output()
    {
        m_out += m_process.readAllStandardOutput();
        return m_out;
    }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QByteArray m_out;
};

} // namespace kovra::test
