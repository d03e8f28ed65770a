#pragma once

// The deal child (DealChild.cpp) as a test runs it: "G" sets it going; its result lines, without
// the "R".

#include "ChildProcess.h"

#include <QString>
#include <QStringList>

namespace kovra::test {

class DealChild : public ChildProcess {
public:
    explicit DealChild(const QStringList &arguments)
        : ChildProcess(QStringLiteral(KOVRA_DEAL_CHILD), arguments)
    {
    }
    void go() { write("G\n"); }
    QStringList lines()
    {
        QStringList all = QString::fromUtf8(output()).split(u'\n');
        all.removeAll(QString());
        all.removeAll(QStringLiteral("R"));
        return all;
    }
};

} // namespace kovra::test
