#pragma once

// The sales issue of 23 lines that the printed-page tests print on the delivered template of ten
// lines a page, what each of its three pages must say, and the poppler tools that read the pages
// back from a PDF file.

#include "printing/PrintLayout.h"
#include "printing/PrintTemplate.h"

#include "CPublic.h"
#include "Currency.h"
#include "TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kovra::test {

inline PrintDocument salesIssue()
{
    PrintDocument doc;
    doc.CompanyName = QStringLiteral("幸福小铺商贸有限公司");
    doc.PartnerName = QStringLiteral("城南五金店");
    doc.MakerName = QStringLiteral("张三");
    doc.DateText = QStringLiteral("2024-03-05");
    doc.Number = QStringLiteral("销售2024-03-05-0012");
    doc.titles = {QStringLiteral("商品名称"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("数量"),
        QStringLiteral("单价"), QStringLiteral("金额")};
    doc.alignments = {0, 0, 2, 1, 1, 1};
    doc.widths = {30, 20, 8, 10, 12, 14};
    const QString items[] = {QStringLiteral("十字螺丝"), QStringLiteral("膨胀螺栓"), QStringLiteral("六角螺母"),
        QStringLiteral("平垫圈"), QStringLiteral("自攻螺钉")};
    const QString sizes[] = {QStringLiteral("M4×20"), QStringLiteral("M8×80"), QStringLiteral("M6"),
        QStringLiteral("Φ8"), QStringLiteral("ST4.2×25")};
    // Line i: i boxes at 2.5 each, so that each page's sum is easy to state.
    for (int i = 1; i <= 23; ++i) {
        const QString amount = Currency::parse(QString::number(i * 2.5)).value().toFixed4();
        doc.lines.push_back(
            {items[i % 5], sizes[i % 5], QStringLiteral("盒"), QString::number(i), QStringLiteral("2.5000"), amount});
    }
    return doc;
}

// The delivered 销售出库单 template with the delivered seal, on which the sales issue is laid out.
struct DeliveredSalesIssue {
    PrintTemplate tmpl;
    QImage seal {sourcePath(QStringLiteral("data/PrintTemplate/Seal.png"))};
    CPublic pub;
    bool loaded = LoadFromInI(templatePathForKind(sourcePath(QStringLiteral("data")), 3), QString(), tmpl);
    const QDate printed {2024, 3, 5};

    PrintLayout layout() { return layoutDocument(tmpl, salesIssue(), pub, printed, seal.size()); }
};

// Sums of 2.5 × i over lines 1–10, 11–20, 21–23: each page's number, its sum in figures and in
// capitals. Every page also carries the whole document's 690 in capitals.
inline const char *const SalesIssuePageTexts[3][3] = {
    {"页码:第1页,共3页", "137.5", "壹佰叁拾柒元伍角整"},
    {"页码:第2页,共3页", "387.5", "叁佰捌拾柒元伍角整"},
    {"页码:第3页,共3页", "165", "壹佰陆拾伍元整"},
};
inline const QString SalesIssueTotalCapitals = QStringLiteral("陆佰玖拾元整");
// Words an owner searches a folder of documents for. Each has a character that Noto Sans CJK draws
// with the glyph of a radical (金 ⾦, 页 ⻚, 小 ⼩, 日 ⽇, 户 ⼾), which a PDF's text layer must not
// name instead.
inline const char *const SalesIssueSearchWords[] = {"金额", "页码", "小写", "日期", "客户", "本页合计"};

// What a page's text says wrong: the searched words it lacks and the radicals it holds in their place.
inline QString searchableTextFaults(const QString &text)
{
    QStringList faults;
    for (const char *word : SalesIssueSearchWords) {
        if (!text.contains(QString::fromUtf8(word)))
            faults << QStringLiteral("no ") + QString::fromUtf8(word);
    }
    for (const QChar c : text) {
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            faults << QStringLiteral("radical ") + c;
    }
    return faults.join(u'\n');
}
inline const QString SalesIssueQrText = QStringLiteral("销售2024-03-05-0012 690.00");

struct Poppler {
    QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    bool installed() const { return !pdftotext.isEmpty() && !pdftoppm.isEmpty() && !pdfinfo.isEmpty(); }

    // What pdfinfo says of the file: "Pages", "Page size" …
    QString info(const QString &pdf, const QString &key) const
    {
        QProcess run;
        run.start(pdfinfo, {pdf});
        run.waitForFinished(60000);
        for (const QString &line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(key + u':'))
                return line.mid(key.size() + 1).trimmed();
        }
        return {};
    }

    // One page's text without blanks.
    QString text(const QString &pdf, int page) const
    {
        QProcess run;
        run.start(pdftotext,
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        run.waitForFinished(60000);
        return QString::fromUtf8(run.readAllStandardOutput()).remove(u' ');
    }

    // One page as a PNG file at dpi dots an inch: the file's path, empty when pdftoppm failed.
    QString render(const QString &pdf, int page, int dpi, const QString &pathWithoutSuffix) const
    {
        // Its warnings (about the Type 3 glyphs of a file that went through CUPS) are not shown.
        QProcess run;
        run.start(pdftoppm,
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                pathWithoutSuffix});
        const bool done = run.waitForFinished(60000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
        return done ? pathWithoutSuffix + QStringLiteral(".png") : QString();
    }
};

} // namespace kovra::test
