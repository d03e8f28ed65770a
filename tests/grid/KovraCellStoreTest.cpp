// The grid's compact cell table: every form a text can take reads back as it was set, through row
// moves, packing and resizing; colours past the one-byte palette; references never copied; whole
// columns mapped onto a caller's table.
#include "KovraCellStore.h"
#include "KovraCellModel.h"
#include "KovraTextTable.h"

#include <gtest/gtest.h>

#include <random>

using namespace kovra;

namespace {

constexpr std::int32_t Title = 111;
constexpr std::int32_t Data = 222;

// One text of every form the store keeps: empty, short Latin-1 (inline), the longest inline one
// and one past it, Latin-1 above ASCII, Chinese, a NUL inside, and one past the placed length.
std::vector<QString> forms()
{
    return {QString(), QStringLiteral("7"), QStringLiteral("1234567"), QStringLiteral("12345678"),
        QStringLiteral("-12.0000"), QStringLiteral("café ÿ"), QStringLiteral("caféterias ÿ"), QStringLiteral("螺丝刀"),
        QStringLiteral("Bolt 螺丝刀 M8 × 40"), QString::fromUtf16(u"a\0b", 3), QString(1 << 21, QLatin1Char('x')),
        QString(5, QChar(0x4e00)) + QString(1 << 21, QChar(0x4e8c))};
}

KovraCellStore storeOf(const std::vector<QString> &column)
{
    KovraCellStore store;
    store.resize(column.size(), 1, Title, Data);
    for (std::size_t r = 0; r < column.size(); ++r)
        store.setText(r, 0, column[r]);
    return store;
}

std::vector<QString> read(const KovraCellStore &store, std::size_t col = 0)
{
    std::vector<QString> out;
    for (std::size_t r = 0; r < store.rowCount(); ++r)
        out.push_back(store.text(r, col));
    return out;
}

} // namespace

TEST(KovraCellStoreTest, EveryFormReadsBackThroughEachReader)
{
    const std::vector<QString> texts = forms();
    const KovraCellStore store = storeOf(texts);
    EXPECT_EQ(read(store), texts);
    QString scratch;
    std::vector<char16_t> arena;
    const std::vector<QStringView> views = store.columnViews(0, 0, texts.size() - 1, arena);
    for (std::size_t r = 0; r < texts.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(store.view(r, 0, scratch), texts[r]);
        EXPECT_EQ(views[r], texts[r]);
        EXPECT_EQ(store.isEmpty(r, 0), texts[r].isEmpty());
        EXPECT_EQ(store.reference(r, 0), nullptr);
    }
}

TEST(KovraCellStoreTest, RowMovesCarryTextsAndColoursTogether)
{
    const std::vector<QString> texts = forms();
    KovraCellStore store = storeOf(texts);
    for (std::size_t r = 0; r < texts.size(); ++r)
        store.setBackColor(r, 0, std::int32_t(r));
    const std::size_t n = texts.size();

    std::vector<int> order(n - 1);
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = int(order.size() - 1 - k);
    store.permuteRows(1, order);
    store.rotateRows(1, 3, n);
    store.swapRows(1, n - 1);

    std::vector<QString> expected = texts;
    std::vector<std::int32_t> colours(n);
    for (std::size_t r = 0; r < n; ++r)
        colours[r] = std::int32_t(r);
    std::reverse(expected.begin() + 1, expected.end());
    std::reverse(colours.begin() + 1, colours.end());
    std::rotate(expected.begin() + 1, expected.begin() + 3, expected.end());
    std::rotate(colours.begin() + 1, colours.begin() + 3, colours.end());
    std::swap(expected[1], expected[n - 1]);
    std::swap(colours[1], colours[n - 1]);
    EXPECT_EQ(read(store), expected);
    for (std::size_t r = 0; r < n; ++r)
        EXPECT_EQ(store.backColor(r, 0), colours[r]) << r;
}

TEST(KovraCellStoreTest, ACopiedRowOrColumnOutlivesItsSource)
{
    const std::vector<QString> texts = forms();
    KovraCellStore store;
    store.resize(texts.size() + 1, 2, Title, Data);
    const std::size_t last = texts.size();
    for (std::size_t r = 0; r < texts.size(); ++r)
        store.setText(r, 0, texts[r]);
    store.copyCol(0, 1);
    for (std::size_t r = 0; r < texts.size(); ++r)
        store.clearText(r, 0);
    for (std::size_t r = 0; r < texts.size(); ++r)
        EXPECT_EQ(store.text(r, 1), texts[r]) << r;

    // The long texts are the ones a careless copy would share.
    for (std::size_t from : {texts.size() - 2, texts.size() - 1}) {
        store.copyRow(from, last);
        store.setText(from, 1, QStringLiteral("over"));
        EXPECT_EQ(store.text(last, 1), texts[from]);
        store.setText(last, 1, QStringLiteral("gone"));
        EXPECT_EQ(store.text(from, 1), QStringLiteral("over"));
    }
}

TEST(KovraCellStoreTest, TextsSetOverAndOverStayRightAndTheBufferStaysSmall)
{
    constexpr std::size_t Rows = 20000;
    KovraCellStore store;
    store.resize(Rows, 1, Title, Data);
    std::vector<QString> expected(Rows);
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        for (std::size_t r = 0; r < Rows; ++r) {
            const unsigned v = random();
            // Latin-1 and Chinese in turn, long enough to be placed in the buffers.
            QString t = QString::number(v) + QStringLiteral("-row-") + QString::number(r);
            if (v % 3 == 0)
                t += QStringLiteral("扳手");
            if (v % 5 == 0) {
                store.copyRow((r + 1) % Rows, r);
                expected[r] = expected[(r + 1) % Rows];
            } else {
                store.setText(r, 0, t);
                expected[r] = t;
            }
        }
    }
    EXPECT_EQ(read(store), expected);
    // Packed, about 30 bytes a text with its word and room to grow; never packed, 20 rounds of
    // texts would take over 700.
    EXPECT_LT(store.memoryUse(), Rows * 150);
}

TEST(KovraCellStoreTest, ResizingKeepsWhatRemainsAndMakesNewCellsPlain)
{
    KovraCellStore store = storeOf({QStringLiteral("title"), QStringLiteral("a long first row"), QStringLiteral("b")});
    store.setForeColor(1, 0, 5);
    store.resize(2, 1, Title, Data);
    store.resize(4, 3, Title, Data);
    EXPECT_EQ(
        read(store), (std::vector<QString> {QStringLiteral("title"), QStringLiteral("a long first row"), {}, {}}));
    EXPECT_EQ(store.foreColor(1, 0), 5);
    EXPECT_EQ(store.foreColor(2, 0), 0);
    EXPECT_EQ(store.backColor(2, 0), Data);
    EXPECT_EQ(store.backColor(0, 2), Title);
    EXPECT_EQ(store.backColor(3, 2), Data);
    EXPECT_TRUE(store.isEmpty(3, 2));

    // A loader's "no rows, then n rows": the new rows hold nothing of the old ones.
    store.resize(1, 3, Title, Data);
    store.resize(4, 3, Title, Data);
    EXPECT_EQ(read(store), (std::vector<QString> {QStringLiteral("title"), {}, {}, {}}));
}

TEST(KovraCellStoreTest, ColoursPastThePaletteAndBackToOne)
{
    constexpr std::size_t Rows = 600;
    KovraCellStore store;
    store.resize(Rows, 1, Title, Data);
    for (std::size_t r = 1; r < Rows; ++r)
        store.setBackColor(r, 0, std::int32_t(r * 1000));
    store.resize(Rows + 5, 1, Title, Data);
    EXPECT_EQ(store.backColor(0, 0), Title);
    for (std::size_t r = 1; r < Rows; ++r)
        ASSERT_EQ(store.backColor(r, 0), std::int32_t(r * 1000)) << r;
    EXPECT_EQ(store.backColor(Rows + 4, 0), Data);
    for (std::size_t r = 0; r < Rows + 5; ++r)
        EXPECT_EQ(store.foreColor(r, 0), 0);
}

TEST(KovraCellStoreTest, ReferencesPointAtTheCallersTextUntilOwned)
{
    KovraCellStore store;
    store.resize(3, 1, Title, Data);
    auto caller = std::make_unique<QString>(QStringLiteral("货架 shelf"));
    const QString empty;
    store.setReference(1, 0, caller.get());
    store.setReference(2, 0, &empty);
    EXPECT_EQ(store.reference(1, 0), caller.get());
    EXPECT_FALSE(store.isEmpty(1, 0));
    EXPECT_TRUE(store.isEmpty(2, 0));
    store.setReference(2, 0, nullptr);
    EXPECT_EQ(store.reference(2, 0), nullptr);

    store.ownReferences();
    caller.reset();
    EXPECT_EQ(store.reference(1, 0), nullptr);
    EXPECT_EQ(store.text(1, 0), QStringLiteral("货架 shelf"));
}

namespace {

// A caller's table of texts "r<row>c<col>" and a store whose columns map onto it.
struct MappedColumns : ::testing::Test {
    static constexpr std::size_t Rows = 6;
    KovraCellStore source;
    KovraCellStore store;

    void SetUp() override
    {
        source.resize(Rows, 2, 0, 0);
        for (std::size_t r = 1; r < Rows; ++r)
            for (std::size_t c = 0; c < 2; ++c)
                source.setText(r, c, QStringLiteral("r%1c%2 螺丝").arg(r).arg(c));
        store.resize(Rows, 3, Title, Data);
        store.setText(0, 0, QStringLiteral("title"));
        store.setText(2, 2, QStringLiteral("own"));
        store.mapColumn(0, source, 0);
        store.mapColumn(1, source, 1);
    }
    QString expected(std::size_t sourceRow, std::size_t col) const
    {
        return QStringLiteral("r%1c%2 螺丝").arg(sourceRow).arg(col);
    }
    // Each row's source row as column 0 reads it.
    std::vector<std::size_t> sourceRows() const
    {
        std::vector<std::size_t> out;
        for (std::size_t r = 1; r < store.rowCount(); ++r) {
            const QString t = store.text(r, 0);
            out.push_back(t.isEmpty() ? 0 : std::size_t(t.mid(1, t.indexOf(u'c') - 1).toInt()));
            EXPECT_EQ(store.text(r, 1), t.isEmpty() ? QString() : expected(out.back(), 1)) << r;
        }
        return out;
    }
};

} // namespace

TEST_F(MappedColumns, ReadTheSourceAndMoveTheirRowsTogether)
{
    EXPECT_EQ(store.text(0, 0), QStringLiteral("title"));
    EXPECT_EQ(sourceRows(), (std::vector<std::size_t> {1, 2, 3, 4, 5}));
    source.setText(3, 1, QStringLiteral("changed"));
    EXPECT_EQ(store.text(3, 1), QStringLiteral("changed"));
    source.setText(3, 1, expected(3, 1));

    store.permuteRows(1, {4, 3, 2, 1, 0});
    store.rotateRows(1, 2, Rows);
    store.swapRows(1, 2);
    store.copyRow(5, 4);
    EXPECT_EQ(sourceRows(), (std::vector<std::size_t> {3, 4, 2, 5, 5}));
    // The column of words of its own moved along.
    EXPECT_EQ(store.text(3, 2), QStringLiteral("own"));
    std::vector<char16_t> arena;
    const std::vector<QStringView> views = store.columnViews(1, 1, Rows - 1, arena);
    EXPECT_EQ(views[0], expected(3, 1));
}

TEST_F(MappedColumns, AWriteOrAMoveOfTheTitleRowGivesTheWordsBack)
{
    store.permuteRows(1, {1, 0, 2, 3, 4});
    store.setText(1, 0, QStringLiteral("typed"));
    EXPECT_EQ(store.text(1, 0), QStringLiteral("typed"));
    EXPECT_EQ(store.text(2, 0), expected(1, 0));
    EXPECT_EQ(store.text(5, 0), expected(5, 0));
    EXPECT_EQ(store.text(1, 1), expected(2, 1));

    store.copyRow(3, 0);
    EXPECT_EQ(store.text(0, 1), expected(3, 1));
    EXPECT_EQ(store.text(2, 1), expected(1, 1));
}

TEST_F(MappedColumns, ResizingClearingAndOwning)
{
    store.resize(Rows + 2, 3, Title, Data);
    EXPECT_TRUE(store.isEmpty(Rows + 1, 0));
    EXPECT_EQ(store.text(Rows - 1, 1), expected(Rows - 1, 1));
    store.clearText(Rows + 1, 1);
    store.clearText(2, 1);
    EXPECT_TRUE(store.isEmpty(2, 1));
    EXPECT_EQ(store.text(2, 0), expected(2, 0));

    store.resize(3, 3, Title, Data);
    store.copyCol(0, 2);
    store.ownReferences();
    source = KovraCellStore();
    EXPECT_EQ(store.text(2, 0), expected(2, 0));
    EXPECT_EQ(store.text(2, 2), expected(2, 0));
    EXPECT_EQ(store.text(0, 0), QStringLiteral("title"));

    // No rows left: the next rows are plain.
    store.resize(1, 3, Title, Data);
    store.resize(3, 3, Title, Data);
    EXPECT_TRUE(store.isEmpty(2, 0));
}

// The filter grid's way of showing a result: a shadow grid over a caller's text table.
TEST(ShadowGridOverATextTable, ReadsSortsAndOwnsTheTablesTexts)
{
    KovraCellModel grid;
    grid.RedimCells(3, 1);
    grid.SetShadowMode(true);
    KovraTextTable texts;
    texts.resize(3, 1);
    const char *const rows[][2] = {{"b", "螺丝刀 M8"}, {"10", "apple"}, {"2", "扳手"}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c <= 1; ++c)
            texts.at(r, c) = QString::fromUtf8(rows[r - 1][c]);
    KovraTextRefTable refs;
    refs.referTo(texts, 3, 1);
    EXPECT_THROW(refs.at(1, 0), std::logic_error);
    grid.SetTextByAreaPtr(refs, 1, 0, 3, 1);
    EXPECT_EQ(grid.GetTextByCell(1, 1), QStringLiteral("螺丝刀 M8"));
    // The caller's texts are read where they are.
    texts.at(2, 1) = QStringLiteral("pear");
    EXPECT_EQ(grid.GetTextByCell(2, 1), QStringLiteral("pear"));

    grid.SortByCol(0);
    EXPECT_EQ(grid.GetTextByCell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(grid.GetTextByCell(1, 1), QStringLiteral("扳手"));
    EXPECT_EQ(grid.GetTextByCell(3, 1), QStringLiteral("螺丝刀 M8"));
    Currency sum;
    grid.SetRowIsSelected(1, true);
    grid.SetRowIsSelected(2, true);
    EXPECT_EQ(grid.GetColSum(0, sum, true), 0);
    EXPECT_EQ(sum, Currency::fromInt(12));

    // An area beyond the table fails, having filled what fits.
    grid.RedimCells(4, 1);
    EXPECT_THROW(grid.SetTextByAreaPtr(refs, 1, 0, 4, 1), std::out_of_range);

    grid.SetShadowMode(false);
    texts = KovraTextTable();
    EXPECT_EQ(grid.GetTextByCell(2, 0), QStringLiteral("10"));
    EXPECT_EQ(grid.GetTextByCell(2, 1), QStringLiteral("pear"));
}

TEST_F(MappedColumns, RowsAppendedBelowJoinTheMappingOfAllMappedColumnsOnly)
{
    source.resize(Rows + 2, 2, 0, 0);
    source.setText(Rows, 0, QStringLiteral("new0"));
    source.setText(Rows + 1, 1, QStringLiteral("new1"));
    store.resize(Rows + 2, 3, Title, Data);
    // Column 2 has words of its own: a mapping over columns 0..2 does not apply.
    EXPECT_FALSE(store.extendMapping(Rows, Rows + 1, 0, 2, source));
    EXPECT_FALSE(store.extendMapping(Rows, Rows + 1, 0, 1, store));
    EXPECT_TRUE(store.isEmpty(Rows, 0));
    EXPECT_TRUE(store.extendMapping(Rows, Rows + 1, 0, 1, source));
    EXPECT_EQ(store.text(Rows, 0), QStringLiteral("new0"));
    EXPECT_EQ(store.text(Rows + 1, 1), QStringLiteral("new1"));
    EXPECT_EQ(store.text(Rows - 1, 1), expected(Rows - 1, 1));
    EXPECT_TRUE(store.isEmpty(Rows, 2));
}
