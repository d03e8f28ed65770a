#pragma once

// One fuzz input for the quick-filter rewriting: the text goes through FixOpenstr under each kind
// of tag, and through MakeOpenstr from the boxes of a host; each addition, appended to a fixed
// SELECT, must open or fail with an engine error, and the statement must stay one SELECT of the
// ledger. Shared by the fuzz test of the test binary, the seeded run and regression corpus of
// tests/fuzz, and the libFuzzer target in fuzz/.

#include "CPublic.h"
#include "ClsFilterMC.h"
#include "ClsKovraCellExt.h"
#include "Engine.h"
#include "FilterHost.h"
#include "KovraCell.h"
#include "UTextbox.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <vector>

namespace kovra::test {

inline const QString FuzzSelect
    = QStringLiteral("select 编号, 单据编号, 数量, 日期, 是否上账 from 流水清单 where 1=1 ");
inline const QString FuzzOrder = QStringLiteral(" ORDER BY 编号");

inline const QStringList &fuzzTags()
{
    static const QStringList tags {QStringLiteral("[field]=单据编号 [Type]=str [blur]=yes"),
        QStringLiteral("[field]=单据编号 [Type]=str [blur]=yes [RLtoN]=yes"), QStringLiteral("[field]=数量 [Type]=num"),
        QStringLiteral("[field]=日期 [Type]=date"), QStringLiteral("[field]=是否上账 [Type]=bool")};
    return tags;
}

struct FuzzOutcome {
    int opened = 0;
    int failed = 0;
    QString firstRefused; // the addition the engine refused first
    bool boxesRefused = false; // the one made from the boxes, whose texts are cleaned first
};

// Opens one SELECT; any row it lists must be a ledger row (the statement cannot have become
// something else). Returns false when the engine refused it.
inline bool openFuzzSelect(Connection &db, const QString &sql, long ledgerRows)
{
    try {
        auto rs = db.openRecordset(sql);
        if (rs->fieldCount() != 5 || rs->RecordCount() > ledgerRows)
            throw std::logic_error("the rewritten SELECT lists something else: " + sql.toStdString());
        rs->Close();
        return true;
    } catch (const EngineError &) {
        return false;
    }
}

inline void count(FuzzOutcome &outcome, bool opened, const QString &addition)
{
    if (opened) {
        ++outcome.opened;
        return;
    }
    if (outcome.failed++ == 0)
        outcome.firstRefused = addition;
}

inline void fuzzOneText(
    Connection &db, FilterHost &host, const QString &text, bool fuzzy, long ledgerRows, FuzzOutcome &outcome)
{
    const ClsFilterMC filter;
    for (const QString &tag : fuzzTags()) {
        const QString addition = filter.FixOpenstr(text, tag, fuzzy);
        if (!addition.isEmpty() && (!addition.startsWith(QStringLiteral(" and (")) || !addition.endsWith(u')')))
            throw std::logic_error("not one parenthesised group: " + addition.toStdString());
        count(outcome, openFuzzSelect(db, FuzzSelect + addition + FuzzOrder, ledgerRows), addition);
    }
    // A box holds what the cleaning of its change handler leaves of the typed text.
    const QString typed = ClsFilterMC::FilCmdStr(text);
    for (int i = 0; i < host.fastFilterCount(); ++i)
        if (UTextbox *box = host.FastFilter(i))
            box->setText(typed);
    const QString joined = ClsKovraCellExt().MakeOpenstr(host, host.fastFilterCount() - 1);
    const bool opened = openFuzzSelect(db, FuzzSelect + joined + FuzzOrder, ledgerRows);
    count(outcome, opened, joined);
    outcome.boxesRefused = !opened;
}

// One box for each tag over a grid of four columns, as the filter grid lays them out.
class FuzzFilterHost : public QWidget, public FilterHost {
public:
    FuzzFilterHost()
    {
        grid.SetCols(4);
        for (const QString &tag : fuzzTags()) {
            boxes.push_back(new UTextbox(this));
            setFastFilterTag(boxes.back(), tag);
        }
    }
    int fastFilterCount() const override { return int(boxes.size()); }
    UTextbox *FastFilter(int i) const override
    {
        return i >= 0 && i < int(boxes.size()) ? boxes[std::size_t(i)] : nullptr;
    }
    UTextbox *addFastFilter(int i) override { return FastFilter(i); }
    KovraCell *MC() const override { return const_cast<KovraCell *>(&grid); }
    QString hostName() const override { return QStringLiteral("FuzzFilterHost"); }

    KovraCell grid;
    std::vector<UTextbox *> boxes;
};

// A ledger of two rows (one with a quote, one of NULLs) in <folder>/kovraDB.mdb, and the host over
// it. Needs a QApplication.
class FuzzFilterWorld {
public:
    explicit FuzzFilterWorld(const QString &folder)
    {
        const QString path = QDir(folder).filePath(QStringLiteral("kovraDB.mdb"));
        QFile schema(QDir(QStringLiteral(KOVRA_SOURCE_DIR)).filePath(QStringLiteral("data/schema.sql")));
        if (!schema.open(QIODevice::ReadOnly))
            throw std::runtime_error("data/schema.sql cannot be read");
        createDatabase(path, QString::fromUtf8(schema.readAll()));
        db = openDatabase(path);
        db->execute(QStringLiteral("INSERT INTO 流水清单 (单据编号, 数量, 日期, 是否上账) VALUES ('O''B', 5, "
                                   "#2012-05-22#, -1)"));
        db->execute(QStringLiteral("INSERT INTO 流水清单 (单据编号, 数量, 日期, 是否上账) VALUES (NULL, -1, NULL, 0)"));
        pub.setCdb(db.get());
        before = snapshot();
    }

    QString snapshot() const
    {
        auto rs = db->openRecordset(QStringLiteral("select * from 流水清单 order by 编号"));
        QString out;
        for (; !rs->EOF(); rs->MoveNext())
            for (int c = 0; c < rs->fieldCount(); ++c)
                out += rs->text(c) + u'\t';
        return out;
    }

    // Runs one text through every rewriting; throws std::logic_error when a statement became
    // something else, the ledger changed, or the engine refused a text it can read. Only a text
    // that is not valid UTF-16 (a lone surrogate) may be refused; one holding NUL too when it is
    // rewritten as it stands, not as the cleaning of the boxes leaves it.
    FuzzOutcome run(const QString &text, bool fuzzy)
    {
        FuzzOutcome outcome;
        fuzzOneText(*db, host, text, fuzzy, 2, outcome);
        const bool unreadable = hasLoneSurrogate(text);
        if ((outcome.boxesRefused && !unreadable) || (outcome.failed > 0 && !unreadable && !text.contains(QChar(0))))
            throw std::logic_error(
                "the engine refused a filter text: " + text.toUtf8().toPercentEncoding(" '").toStdString() + " as"
                + outcome.firstRefused.toUtf8().toPercentEncoding(" '").toStdString());
        if (snapshot() != before)
            throw std::logic_error("the ledger changed under the filter text: " + text.toStdString());
        return outcome;
    }

    static bool hasLoneSurrogate(const QString &text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return true;
        }
        return false;
    }

    std::unique_ptr<Connection> db;
    CPublic pub;
    FuzzFilterHost host;
    QString before;
};

} // namespace kovra::test
