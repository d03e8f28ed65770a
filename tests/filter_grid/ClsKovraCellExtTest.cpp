/*
 * Runs queries through the code that fills a grid and checks what the grid, its filter boxes and
 * the settings file then hold. A set-up call opens the query to make columns, titles, formats and
 * tagged boxes; a load call fills the rows afterwards. An owning grid keeps its own texts, while a
 * shadow grid shows texts held in the caller's matrices, which must stay alive while the grid is
 * read. The database connection and the settings file are reached through the shared pub object,
 * which some tests repoint and then reset.
 */
#include "ClsKovraCellExt.h"
#include "FilterGridFixture.h"
#include "cIniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::test;

namespace {

// The where 1=2 returns no rows: a set-up needs only the names and types of the fields. The two
// 助记码 fields at the end are companions of 往来单位名称 and 往来单位简称.
const QString PartnerSetUp = QStringLiteral("select 往来单位编号, 往来单位名称, 往来单位简称, 作为供货商, "
                                            "往来单位名称助记码, 往来单位简称助记码 from 往来单位信息 where 1=2");

// Row 0 holds the titles. GetCols() is the index of the last column, not a count, hence the <= in
// the loop.
QStringList titles(const KovraCell &mc)
{
    QStringList out;
    for (int c = 0; c <= mc.GetCols(); ++c)
        out << mc.GetTextByCell(0, c);
    return out;
}

QStringList rowTexts(const KovraCell &mc, int row)
{
    QStringList out;
    for (int c = 0; c <= mc.GetCols(); ++c)
        out << mc.model().cellText(row, c);
    return out;
}

// The same query in a grid of each storage mode; the shadow grid's texts must be the owning one's.
struct OwningAndShadow {
    // The mode is chosen before the first set-up, so titles and rows both go through it.
    OwningAndShadow() { shadow.SetShadowMode(true); }
    void setUp(const QString &query, int hideCols)
    {
        for (KovraCell *mc : {&owning, &shadow}) {
            // The set-up can write its result back into this argument, so both grids start from
            // their own copy of the same value.
            int cols = hideCols;
            // Both grids are given the same matrices. The shadow grid comes second, so nothing in
            // this call rewrites the texts after it has been pointed at them.
            ext.GetMCTitleAndTpye(nullptr, *mc, query, cols, QString(), titleTexts, titleRefs);
        }
    }
    void load(const QString &query)
    {
        // With a null host there are no filter boxes and no host colouring, which leaves the
        // grid's own result to compare.
        for (KovraCell *mc : {&owning, &shadow})
            ext.LoadDBRecordsetToMC(nullptr, *mc, query, texts, refs);
    }
    void expectSameTexts(const std::string &what) const
    {
        // A failed ASSERT leaves only this function, not the calling test. It is needed before the
        // loop, which would otherwise read rows that one of the grids lacks.
        ASSERT_EQ(shadow.GetRows(), owning.GetRows()) << what;
        for (int r = 1; r <= owning.GetRows(); ++r)
            EXPECT_EQ(rowTexts(shadow, r), rowTexts(owning, r)) << "row " << r << ": " << what;
    }

    KovraCell owning, shadow;
    // The shadow grid reads these while it is shown, so they live beside it in the struct rather
    // than inside setUp or load.
    KovraTextMatrix titleTexts, texts;
    KovraTextRefTable titleRefs, refs;
    ClsKovraCellExt ext;
};

// Reads the tags of the first count boxes; the caller makes sure that many exist.
QStringList tags(const TestHost &host, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << fastFilterTag(host.FastFilter(i));
    return out;
}

using CellExtTest = FilterGridTest;

TEST_F(CellExtTest, SetUpFindsTheFirstMnemonicFieldAndTagsTheBoxes)
{
    TestHost host;
    KovraTextMatrix titleTexts;
    KovraTextRefTable titleRefs;
    // -1 leaves the split to the set-up. It finds the first 助记码 field at index 4 of six and
    // answers 3; 6 fields less 3 makes GetCols() 3, so columns 0 to 3 are shown and the two
    // companions are not.
    int hideCols = -1;
    ClsKovraCellExt().GetMCTitleAndTpyeWithCompanions(
        &host, *host.grid, PartnerSetUp, hideCols, QString(), titleTexts, titleRefs);

    EXPECT_EQ(hideCols, 3);
    EXPECT_EQ(titles(*host.grid), QStringList({"往来单位编号", "往来单位名称", "往来单位简称", "作为供货商"}));
    ASSERT_EQ(host.fastFilterCount(), 4);
    // A text column with a companion is filtered on that companion field, not on the field it
    // shows. The number and bool columns have none and keep their own names.
    EXPECT_EQ(tags(host, 4),
        QStringList({"[field]=往来单位编号 [Type]=num", "[field]=往来单位名称助记码 [Type]=str [blur]=yes [RLtoN]=yes",
            "[field]=往来单位简称助记码 [Type]=str [blur]=yes [RLtoN]=yes", "[field]=作为供货商 [Type]=bool"}));
    // A box that filters on a companion has its own height; the bool column's box has the plain
    // one.
    EXPECT_EQ(host.FastFilter(1)->height(), twipsToPixels(FastFilterMnemonicHeightTwips));
    EXPECT_EQ(host.FastFilter(3)->height(), twipsToPixels(FastFilterHeightTwips));
    EXPECT_EQ(host.grid->GetFormatByCol(0), McColFormatNum);
    EXPECT_EQ(host.grid->GetAlignmentByCol(0), McColAlignmentRight);
    EXPECT_EQ(host.grid->GetFormatByCol(1), McColFormatStr);
}

TEST_F(CellExtTest, ClassSetUpTagsTextColumnsWithoutCompanions)
{
    TestHost host;
    host.grid->SetHideCols(1); // the host hides the last grid column: it gets no box
    KovraTextMatrix titleTexts;
    KovraTextRefTable titleRefs;
    int hideCols = -1;
    // The class name is cut from the front of the titles only. The tags keep the full field name,
    // because it goes into the SQL; 作为供货商 does not start with the class name and stays whole.
    ClsKovraCellExt().GetMCTitleAndTpye(
        &host, *host.grid, PartnerSetUp, hideCols, QStringLiteral("往来单位"), titleTexts, titleRefs);

    EXPECT_EQ(titles(*host.grid), QStringList({"编号", "名称", "简称", "作为供货商"}));
    ASSERT_EQ(host.fastFilterCount(), 3);
    EXPECT_EQ(tags(host, 3),
        QStringList({"[field]=往来单位编号 [Type]=num", "[field]=往来单位名称 [Type]=str [blur]=yes",
            "[field]=往来单位简称 [Type]=str [blur]=yes"}));
}

TEST_F(CellExtTest, SetUpWithoutMnemonicFieldsShowsEveryField)
{
    KovraCell mc;
    int hideCols = -1;
    ClsKovraCellExt().GetMCTitleAndTpye2(
        nullptr, mc, QStringLiteral("select 编号, 日期, 数量, 单据编号 from 流水清单 where 1=2"), hideCols);
    // With no companion to leave out the answer is 1, and 4 fields less 1 makes the last column
    // index 3.
    EXPECT_EQ(hideCols, 1);
    EXPECT_EQ(titles(mc), QStringList({"编号", "日期", "数量", "单据编号"}));
    EXPECT_EQ(mc.GetFormatByCol(1), McColFormatDate);
    EXPECT_EQ(mc.GetFormatByCol(2), McColFormatNum);
    EXPECT_EQ(mc.GetAlignmentByCol(2), McColAlignmentRight);
    // A set-up makes columns only; rows arrive with a load.
    EXPECT_EQ(mc.GetRows(), 0);
}

TEST_F(CellExtTest, ShadowModeRefusalsAndShadowTitles)
{
    KovraCell mc;
    mc.SetShadowMode(true);
    int hideCols = -1;
    ClsKovraCellExt ext;
    // The calls ending in 2 take no matrices from the caller, so a shadow grid would have nowhere
    // to read its texts from. Both report this in a message and leave the grid as it was.
    ext.GetMCTitleAndTpye2(nullptr, mc, PartnerSetUp, hideCols);
    ext.LoadDBRecordsetToMC2(nullptr, mc, PartnerSetUp);
    EXPECT_EQ(recording.messageTexts(), QStringList({"Can not use GetMCTitleAndTpye2 in ShadowMode!", "ShadowMode!"}));
    EXPECT_EQ(mc.GetCols(), 0);

    KovraTextMatrix titleTexts;
    KovraTextRefTable titleRefs;
    ext.GetMCTitleAndTpye(nullptr, mc, PartnerSetUp, hideCols, QString(), titleTexts, titleRefs);
    EXPECT_EQ(titles(mc), QStringList({"往来单位编号", "往来单位名称", "往来单位简称", "作为供货商"}));
    // Changes the matrix and not the grid, which proves that the grid refers to this text instead
    // of holding a copy.
    titleTexts.at(0, 1) = QStringLiteral("改名");
    EXPECT_EQ(mc.GetTextByCell(0, 1), QStringLiteral("改名")); // the grid shows the caller's text
}

// Display texts by field type, in both storage modes.
class Loading : public FilterGridTest, public ::testing::WithParamInterface<bool> { };

TEST_P(Loading, ShowsTheDisplayTextOfEveryType)
{
    // Row 7 leaves out 单据编号, 日期 and 是否上账, so the last expectation covers unset fields: two blank
    // texts and 否.
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 数量, 单价) VALUES (7, 0.25, 12.5)"));
    // 数量 is read twice, once under another name, and must look the same both times. It shows no
    // trailing zeros, while 单价 has four decimals: 0.25 stays 0.25 and 12.5 becomes 12.5000.
    const QString sql = QStringLiteral("select 流水号, 单据编号, 日期, 数量, 单价, 数量 AS 库存数量, 是否上账 "
                                       "from 流水清单 where 流水号 in (1, 3, 5, 7) order by 流水号");
    KovraCell mc;
    // The parameter is the storage mode. The expected texts below are shared, so the two modes
    // cannot drift apart.
    mc.SetShadowMode(GetParam());
    int hideCols = 1;
    KovraTextMatrix titleTexts, texts;
    KovraTextRefTable titleRefs, refs;
    ClsKovraCellExt ext;
    ext.GetMCTitleAndTpye(nullptr, mc, sql, hideCols, QString(), titleTexts, titleRefs);
    ext.LoadDBRecordsetToMC(nullptr, mc, sql, texts, refs);

    ASSERT_EQ(mc.GetRows(), 4);
    EXPECT_EQ(rowTexts(mc, 1), QStringList({"1", "A1", "2012-05-22", "5", "2.5000", "5", "是"}));
    EXPECT_EQ(rowTexts(mc, 2), QStringList({"3", "A3", "2012-05-23", "-2", "3.0000", "-2", "否"}));
    // Row 5 has no date to show, which must give a blank cell and not some default day.
    EXPECT_EQ(rowTexts(mc, 3), QStringList({"5", "A5", "", "12.5", "1.0000", "12.5", "是"}));
    EXPECT_EQ(rowTexts(mc, 4), QStringList({"7", "", "", "0.25", "12.5000", "0.25", "否"}));
    // Loaded rows are banded by value and the grid is told to redraw.
    EXPECT_NE(mc.GetBackColorByCell(1, 0), mc.GetBackColorByCell(2, 0));
}

INSTANTIATE_TEST_SUITE_P(BothModes, Loading, ::testing::Values(false, true),
    [](const auto &info) { return info.param ? std::string("shadow") : std::string("owning"); });

// Shadow mode reads its texts straight from the database; they must be the owning mode's texts,
// also for expression columns, Nulls and a column whose type only its values show.
TEST_F(CellExtTest, ShadowModeShowsTheOwningModesTexts)
{
    // Row 8 holds values that are easy to format differently on two paths: a date with one-digit
    // parts and a time, a tiny negative number and a price using all four decimals. Row 9 is Null
    // in its date and numbers.
    db->execute(QStringLiteral("INSERT INTO 流水清单 (流水号, 是否上账, 日期, 数量, 单价) VALUES "
                               "(8, -1, #2024-3-1 9:05:07#, -0.0001, 99999.9999), (9, 0, Null, Null, Null)"));
    const QString sql = QStringLiteral("select *, 数量*单价 AS 金额, Sum(数量) AS 库存数量, 1.5 AS f, 'x' AS t "
                                       "from 流水清单 group by 编号 order by 编号");
    // Null AS n has no type but what its values show: the recordset works it out.
    const QString untyped = QStringLiteral("select 编号, Null AS n from 流水清单 where 1=1 ");
    for (const QString &query : {sql, untyped}) {
        OwningAndShadow grids;
        // Leaving out 1 shows all fields of the query, so the expression columns at its end are
        // compared too.
        grids.setUp(query, 1);
        grids.load(query);
        // Six rows from the fixture and the two inserted above. Without this check two empty grids
        // would pass as equal.
        ASSERT_GE(grids.owning.GetRows(), 8);
        grids.expectSameTexts(query.toStdString());
        // The row bands depend on the values, so equal texts must also lead to equal colours in
        // both modes.
        for (int r = 1; r <= grids.owning.GetRows(); ++r)
            for (int c = 0; c <= grids.owning.GetCols(); ++c)
                EXPECT_EQ(grids.shadow.GetBackColorByCell(r, c), grids.owning.GetBackColorByCell(r, c))
                    << r << "," << c;
    }
}

// A shadow-mode load writes over the texts of an earlier load: every load must show its own texts,
// whatever lengths and row counts came before, and a text copied out of the grid keeps its value.
TEST_F(CellExtTest, RepeatedShadowLoadsShowEachLoadsOwnTexts)
{
    const QString sql = QStringLiteral("select 流水号, 单据编号, 数量 from 流水清单 where 1=1 ");
    OwningAndShadow grids;
    // Three fields less 2 makes the last column index 1, so 数量 is read by the query but not shown.
    // The set-up needs no rows, hence the 1=2.
    grids.setUp(sql + QStringLiteral("and 1=2"), 2);
    // Only the shadow grid is loaded here, to put a first set of texts in place for the loads
    // below to write over.
    grids.ext.LoadDBRecordsetToMC(nullptr, grids.shadow, sql, grids.texts, grids.refs);
    // This copy must stay A1 although the loads below reuse the place it was read from.
    const QString held = grids.shadow.GetTextByCell(1, 1);
    ASSERT_EQ(held, QStringLiteral("A1"));

    // The order matters: long texts first, then short ones in only two rows, then a Null among all
    // the rows again, then no rows, then a different sort order. Leftovers of an earlier load
    // would show as a wrong tail, row or count.
    const struct {
        const char *change;
        const char *where;
    } loads[] = {
        {"UPDATE 流水清单 SET 单据编号 = '很长的单据编号文本ABCDEFGHIJ' WHERE 流水号 <= 3", "order by 编号 desc"},
        {"UPDATE 流水清单 SET 单据编号 = 'x' WHERE 流水号 > 1", "and 流水号 > 4 order by 编号"},
        {"UPDATE 流水清单 SET 单据编号 = Null, 数量 = 123456.789 WHERE 流水号 = 2", "order by 编号"},
        {"UPDATE 流水清单 SET 单据编号 = '' WHERE 流水号 = 6", "and 1=2"},
        {"UPDATE 流水清单 SET 单据编号 = '乙' WHERE 流水号 = 5", "order by 单据编号, 编号"},
    };
    for (const auto &load : loads) {
        // The changes add up, since the table is not reset between the loads.
        db->execute(QString::fromUtf8(load.change));
        grids.load(sql + QString::fromUtf8(load.where));
        grids.expectSameTexts(load.change);
    }
    EXPECT_EQ(held, QStringLiteral("A1"));
}

TEST_F(CellExtTest, EmptyResultAndFailedOpen)
{
    KovraCell mc;
    int hideCols = 1;
    ClsKovraCellExt ext;
    const QString sql = QStringLiteral("select 流水号, 单据编号 from 流水清单 where 1=1 ");
    ext.GetMCTitleAndTpye2(nullptr, mc, sql + QStringLiteral("and 1=2"), hideCols);
    ext.LoadDBRecordsetToMC2(nullptr, mc, sql + QStringLiteral("and 1=2"));
    // An empty result is not an error: the grid has no rows but keeps the titles from the set-up.
    EXPECT_EQ(mc.GetRows(), 0);
    EXPECT_EQ(titles(mc), QStringList({"流水号", "单据编号"}));

    ext.LoadDBRecordsetToMC2(nullptr, mc, sql);
    ASSERT_EQ(mc.GetRows(), 6);
    // The unknown column makes the query fail on opening. The six rows of the load before must
    // survive, so the loader may clear the grid only after the query has opened.
    EXPECT_THROW(ext.LoadDBRecordsetToMC2(nullptr, mc, sql + QStringLiteral("and 没有这列 = 1")), EngineError);
    EXPECT_EQ(mc.GetRows(), 6);
    EXPECT_EQ(mc.GetTextByCell(6, 1), QStringLiteral("A6"));
    // A query with fewer fields than the grid has columns is refused before the grid is touched.
    EXPECT_THROW(ext.LoadDBRecordsetToMC2(nullptr, mc, QStringLiteral("select 流水号 from 流水清单")), EngineError);
    EXPECT_EQ(mc.GetRows(), 6);
}

TEST_F(CellExtTest, ColouringThroughTheHostAndTheBoxes)
{
    TestHost host;
    const QString sql = QStringLiteral("select 单据编号, 是否上账, 往来单位 from 流水清单 where 1=1 ");
    KovraTextMatrix titleTexts, texts;
    KovraTextRefTable titleRefs, refs;
    int hideCols = 1;
    ClsKovraCellExt ext;
    // Three fields less 1 gives columns 0 to 2, and the set-up makes a box for each of them, which
    // the lines below rely on.
    ext.GetMCTitleAndTpye(&host, *host.grid, sql, hideCols, QString(), titleTexts, titleRefs);
    int coloured = 0;
    // The loader calls this once per load. Cell (1, 0) must still be 255 afterwards, so the host's
    // colours may not be painted over by the bands.
    host.colour = [&] {
        ++coloured;
        host.grid->SetBackColorByCell(255, 1, 0);
    };
    // These texts do not filter anything here, as the query below is written out by hand. They
    // matter for the box colours: a box with text is coloured by whether its column holds one
    // value or several.
    host.FastFilter(1)->setText(QStringLiteral("是"));
    host.FastFilter(2)->setText(QStringLiteral("1"));
    ext.LoadDBRecordsetToMC(&host, *host.grid, sql + QStringLiteral(" and 往来单位 = 1"), texts, refs);
    EXPECT_EQ(coloured, 1);
    EXPECT_EQ(host.grid->GetBackColorByCell(1, 0), 255);
    // Box 0 has no text, so it keeps the empty colour whatever its column holds.
    EXPECT_EQ(host.FastFilter(0)->BackColor(), FastFilterColorEmpty);
    EXPECT_EQ(host.FastFilter(1)->BackColor(), FastFilterColorOneValue); // both rows posted
    EXPECT_EQ(host.FastFilter(2)->BackColor(), FastFilterColorOneValue);

    // The loader must catch what the host throws: the load still finishes, with the grid's own
    // bands and the box colours in place.
    host.colour = [] { throw std::runtime_error("host colouring failed"); };
    // Without the partner condition the same two columns hold several values, so both boxes change
    // colour.
    ext.LoadDBRecordsetToMC(&host, *host.grid, sql, texts, refs);
    EXPECT_EQ(host.grid->GetBackColorByCell(1, 0), KovraCellModel::DefaultBandColor2); // style 1 instead
    EXPECT_EQ(host.FastFilter(1)->BackColor(), FastFilterColorManyValues);
    EXPECT_EQ(host.FastFilter(2)->BackColor(), FastFilterColorManyValues);
}

TEST_F(CellExtTest, AddDBRecordsetToMCAppendsRows)
{
    KovraCell mc;
    int hideCols = 1;
    ClsKovraCellExt ext;
    const QString sql = QStringLiteral("select 流水号, 数量, 单价 from 流水清单 where 流水号 <= 2 order by 流水号");
    ext.GetMCTitleAndTpye2(nullptr, mc, sql, hideCols);
    ext.LoadDBRecordsetToMC2(nullptr, mc, sql);
    // The appended query lists the same fields in the same order as the columns that the set-up
    // made.
    ext.AddDBRecordsetToMC(mc, QStringLiteral("select 流水号, 数量, 单价 from 流水清单 where 流水号 = 4"));
    ASSERT_EQ(mc.GetRows(), 3);
    // The new row goes after the two loaded ones as row 3, is formatted like them and leaves them
    // unchanged.
    EXPECT_EQ(rowTexts(mc, 3), QStringList({"4", "0.25", "4.0000"}));
    EXPECT_EQ(rowTexts(mc, 1), QStringList({"1", "5", "2.5000"}));

    KovraCell shadow;
    shadow.SetShadowMode(true);
    // This call takes no matrices either, so a shadow grid gets no rows from it.
    ext.AddDBRecordsetToMC(shadow, sql);
    EXPECT_EQ(shadow.GetRows(), 0);
}

// A connection whose query reports a field type the loaders do not know (single precision, 4).
struct SingleFieldRecordset : Recordset {
    // Count, BOF and EOF agree on an empty result, so only the field names and types have an
    // effect.
    long RecordCount() const override { return 0; }
    bool BOF() const override { return true; }
    bool EOF() const override { return true; }
    void MoveFirst() override { }
    void MoveNext() override { }
    int fieldCount() const override { return 3; }
    QString fieldName(int i) const override { return QStringList({"名称", "比例", "备注"}).at(i); }
    // The unknown type sits in the middle column, with a text column on each side, so the test can
    // tell what was done before it and what after.
    FieldType fieldType(int i) const override { return i == 1 ? FieldType(4) : adVarWChar; }
    int fieldIndex(const QString &) const override { return -1; }
    QVariant value(int) const override { return {}; }
    QString text(int) const override { return {}; }
    void setValue(int, const QVariant &) override { }
    bool isUpdatable() const override { return false; }
    void AddNew() override { }
    void Update() override { }
    void CancelUpdate() override { }
    void Delete() override { }
    void Close() override { closed = true; }
    bool isOpen() const override { return !closed; }
    bool closed = false;
};

// Ignores the query text and hands out a new recordset on each open, so the bare "select" used
// below is enough.
struct SingleFieldConnection : Connection {
    std::unique_ptr<Recordset> openRecordset(const QString &, const QVariantList &) override
    {
        return std::make_unique<SingleFieldRecordset>();
    }
    qint64 execute(const QString &, const QVariantList &) override { return 0; }
    void close() override { }
    bool isOpen() const override { return true; }
    QString path() const override { return {}; }
    void compactInto(const QString &) override { }
    void beginTransaction() override { }
    void commitTransaction() override { }
    void rollbackTransaction() override { }
    int transactionDepth() const override { return 0; }
};

TEST_F(CellExtTest, UnknownFieldTypeStopsTheSetUpOfAHostWithBoxes)
{
    SingleFieldConnection fake;
    // The loaders find the database through pub, so the fake is put there. It is local to this
    // test, which is why the real connection goes back in at the end.
    pub.setCdb(&fake);
    TestHost host;
    int hideCols = 1;
    KovraTextMatrix titleTexts;
    KovraTextRefTable titleRefs;
    ClsKovraCellExt().GetMCTitleAndTpye(
        &host, *host.grid, QStringLiteral("select"), hideCols, QString(), titleTexts, titleRefs);
    // Exactly one message is expected: the set-up reports the first unknown type, with its number
    // 4 after the text and the host's name as title, and then stops.
    ASSERT_EQ(recording.messages.size(), 1u);
    EXPECT_EQ(recording.messages[0].text, QStringLiteral("未知类型4"));
    EXPECT_EQ(recording.messages[0].title, QStringLiteral("TestHost"));
    // Column 0 comes before the unknown type, so its box was already tagged.
    EXPECT_EQ(fastFilterTag(host.FastFilter(0)), QStringLiteral("[field]=名称 [Type]=str [blur]=yes"));
    EXPECT_EQ(fastFilterTag(host.FastFilter(2)), QString()); // the set-up stopped before column 2

    // A host without boxes shows such a column unchanged.
    KovraCell plain;
    // The type matters for the tag of a box. With no boxes to tag, all three columns are set up
    // and the message count stays at 1.
    ClsKovraCellExt().GetMCTitleAndTpye2(nullptr, plain, QStringLiteral("select"), hideCols);
    EXPECT_EQ(recording.messages.size(), 1u);
    EXPECT_EQ(titles(plain), QStringList({"名称", "比例", "备注"}));
    pub.setCdb(&db.connection());
}

TEST_F(CellExtTest, ColumnWidthsInTheSettingsFile)
{
    QTemporaryDir dir;
    cIniFile ini;
    ini.INIFile = dir.filePath(QStringLiteral("Setting.ini"));
    // pub keeps only a pointer to this local object, so it is cleared again before the test ends.
    pub.setCmyIniFile(&ini);

    KovraCell mc;
    // Columns 0 to 4 with the last two hidden leave 0 to 2, which is why three widths are set and
    // saved.
    mc.SetCols(4);
    mc.SetHideCols(2);
    mc.SetColsWidth({80, 120, 60});
    ClsKovraCellExt ext;
    ASSERT_TRUE(ext.SaveMCColsWidth(mc, QStringLiteral("商品信息")));
    // Each width is followed by a comma, the last one too. The loader has to accept this form.
    EXPECT_EQ(ini.GetFile(QStringLiteral("商品信息"), QStringLiteral("ColWidth")), QStringLiteral("80,120,60,"));

    KovraCell restored;
    // The columns are set before the widths are loaded, because the number of visible columns
    // decides how many widths the text must hold.
    restored.SetCols(4);
    restored.SetHideCols(2);
    ext.LoadMCColsWidth(restored, QStringLiteral("商品信息"));
    EXPECT_EQ(restored.GetColWidth(0), 80);
    EXPECT_EQ(restored.GetColWidth(1), 120);
    EXPECT_EQ(restored.GetColWidth(2), 60);

    // Too few numbers, or a part that is no number, gives the automatic widths.
    for (const char *bad : {"70,90,", "70,x,50,", ""}) {
        // Three widths are needed. "70,90," has two and "70,x,50," has one that does not parse;
        // neither may be applied in part, so the good 70 is dropped as well.
        ini.WriteFile(QStringLiteral("商品信息"), QStringLiteral("ColWidth"), QString::fromUtf8(bad));
        // A new grid for each text, so that widths from the round before cannot hide a failure.
        KovraCell fresh;
        fresh.SetCols(4);
        fresh.SetHideCols(2);
        ext.LoadMCColsWidth(fresh, QStringLiteral("商品信息"));
        // The expected widths come from a second grid of the same shape instead of fixed numbers,
        // so the test does not depend on how wide the automatic columns are.
        KovraCell automatic;
        automatic.SetCols(4);
        automatic.SetHideCols(2);
        automatic.SetColsWidthAsAppropriate(false, true);
        for (int c = 0; c <= 2; ++c)
            EXPECT_EQ(fresh.GetColWidth(c), automatic.GetColWidth(c)) << bad;
    }
    pub.setCmyIniFile(nullptr);
}

} // namespace
