#include "LibStrings.h"

#include "Platform.h"

#include <optional>

namespace kovra {

namespace {

struct LibStringRow {
    QString LibStringTable::*text;
    QString simplified;
    QString traditional;
};

void fill(LibStringTable &t, bool traditional)
{
    // clang-format off
    static const LibStringRow rows[] = {
        {&LibStringTable::StrQueryErr, QStringLiteral("遇到问题,查询语句是"), QStringLiteral("遇到問題,查詢語句是")},
        {&LibStringTable::StrUnknownType, QStringLiteral("未知类型"), QStringLiteral("未知類型")},
        {&LibStringTable::StrUnNamed, QStringLiteral("未命名.xml"), QStringLiteral("未命名.xml")},
        {&LibStringTable::StrSaveFromTit, QStringLiteral("保存文件"), QStringLiteral("保存文件")},
        {&LibStringTable::StrSaveFormatInfo, QStringLiteral("可以被Excel打开的XML表格文件"), QStringLiteral("可以被Excel打開的XML表格文件")},
        {&LibStringTable::StrSaveFormatInfo2, QStringLiteral("所有文件(*.*)"), QStringLiteral("所有文件(*.*)")},
        {&LibStringTable::StrTure, QStringLiteral("是"), QStringLiteral("是")},
        {&LibStringTable::StrFalse, QStringLiteral("否"), QStringLiteral("否")},
        {&LibStringTable::StrNoData, QStringLiteral("(无数据)"), QStringLiteral("(無數據)")},
        {&LibStringTable::StrEmpty, QStringLiteral("(空白)"), QStringLiteral("(空白)")},
        {&LibStringTable::StrNum, QStringLiteral("数量"), QStringLiteral("數量")},
        {&LibStringTable::StrCopyErr, QStringLiteral("复制时出现错误!"), QStringLiteral("複製時出現錯誤!")},
        {&LibStringTable::PYCode, QStringLiteral("助记码"), QStringLiteral("助記碼")},
        {&LibStringTable::StrZero, QStringLiteral("零元整"), QStringLiteral("零元整")},
        {&LibStringTable::StrNum0, QStringLiteral("零"), QStringLiteral("零")},
        {&LibStringTable::StrNum1, QStringLiteral("壹"), QStringLiteral("壹")},
        {&LibStringTable::StrNum2, QStringLiteral("贰"), QStringLiteral("貳")},
        {&LibStringTable::StrNum3, QStringLiteral("叁"), QStringLiteral("三")},
        {&LibStringTable::StrNum4, QStringLiteral("肆"), QStringLiteral("肆")},
        {&LibStringTable::StrNum5, QStringLiteral("伍"), QStringLiteral("伍")},
        {&LibStringTable::StrNum6, QStringLiteral("陆"), QStringLiteral("陸")},
        {&LibStringTable::StrNum7, QStringLiteral("柒"), QStringLiteral("柒")},
        {&LibStringTable::StrNum8, QStringLiteral("捌"), QStringLiteral("捌")},
        {&LibStringTable::StrNum9, QStringLiteral("玖"), QStringLiteral("玖")},
        {&LibStringTable::StrNum10, QStringLiteral("拾"), QStringLiteral("拾")},
        {&LibStringTable::StrHundred, QStringLiteral("佰"), QStringLiteral("佰")},
        {&LibStringTable::StrThousand, QStringLiteral("仟"), QStringLiteral("仟")},
        {&LibStringTable::StrWan, QStringLiteral("万"), QStringLiteral("萬")},
        {&LibStringTable::StrBillion, QStringLiteral("亿"), QStringLiteral("億")},
        {&LibStringTable::StrYuan, QStringLiteral("元"), QStringLiteral("元")},
        {&LibStringTable::StrJiao, QStringLiteral("角"), QStringLiteral("角")},
        {&LibStringTable::StrFen, QStringLiteral("分"), QStringLiteral("分")},
        {&LibStringTable::StrInteger, QStringLiteral("整"), QStringLiteral("整")},
        {&LibStringTable::StrNegative, QStringLiteral("负"), QStringLiteral("負")},
        {&LibStringTable::StrToday, QStringLiteral("今天:"), QStringLiteral("今天:")},
        {&LibStringTable::StrYear, QStringLiteral("年"), QStringLiteral("年")},
        {&LibStringTable::StrMonth, QStringLiteral("月"), QStringLiteral("月")},
        {&LibStringTable::StrDonotFill, QStringLiteral("不填写"), QStringLiteral("不填寫")},
        {&LibStringTable::StrSortAsc, QStringLiteral("升序排列"), QStringLiteral("升冪排列")},
        {&LibStringTable::StrSortDesc, QStringLiteral("降序排列"), QStringLiteral("降冪排列")},
        {&LibStringTable::StrCopyCol, QStringLiteral("复制此列"), QStringLiteral("複製此列")},
        {&LibStringTable::StrCopyAll, QStringLiteral("复制全部"), QStringLiteral("複製全部")},
        {&LibStringTable::StrAutoWidthTight, QStringLiteral("自动设置表格列宽(紧缩)"), QStringLiteral("自動設置表格列寬(緊縮)")},
        {&LibStringTable::StrAutoWidthLoose, QStringLiteral("自动设置表格列宽(松散)"), QStringLiteral("自動設置表格列寬(鬆散)")},
        {&LibStringTable::StrExportToFile, QStringLiteral("导出到文件..."), QStringLiteral("匯出到檔案...")},
        {&LibStringTable::StrSaveFormatXlsx, QStringLiteral("Excel工作簿(*.xlsx)"), QStringLiteral("Excel活頁簿(*.xlsx)")},
        {&LibStringTable::StrFileWritten, QStringLiteral("已保存到文件:"), QStringLiteral("已儲存到檔案:")},
        {&LibStringTable::StrExporting, QStringLiteral("正在导出..."), QStringLiteral("正在匯出...")},
        {&LibStringTable::StrMidCopy, QStringLiteral("中键复制"), QStringLiteral("中鍵複製")},
        {&LibStringTable::StrClearFilterTip, QStringLiteral("点击这里或Ctrl+Enter清除快速搜索通道"), QStringLiteral("點擊這裏或Ctrl+Enter清除快速搜索通道")},
        {&LibStringTable::StrBlurFilter, QStringLiteral("启用模糊查询"), QStringLiteral("啓用模糊查詢")},
        {&LibStringTable::StrFilterBoxTip, QStringLiteral("左键选中,中键清除,下拉选择"), QStringLiteral("左鍵選中,中鍵清除,下拉選擇")},
        {&LibStringTable::StrRowCount, QStringLiteral("当前显示: 条目数="), QStringLiteral("當前顯示: 條目數=")},
        {&LibStringTable::StrReading, QStringLiteral("正在读取..."), QStringLiteral("正在讀取...")},
        {&LibStringTable::StrRightMenu, QStringLiteral("右键菜单"), QStringLiteral("右鍵菜單")},
        {&LibStringTable::StrGridTip, QStringLiteral("左键选中,中键复制,右键搜索"), QStringLiteral("左鍵選中,中鍵複製,右鍵搜索")},
        {&LibStringTable::StrYearToDate, QStringLiteral("年度至今"), QStringLiteral("年度至今")},
        {&LibStringTable::StrEndDate, QStringLiteral("截止日期:"), QStringLiteral("截止日期:")},
        {&LibStringTable::StrStartDate, QStringLiteral("起始日期:"), QStringLiteral("起始日期:")},
        {&LibStringTable::StrNextMonthAll, QStringLiteral("下月全月"), QStringLiteral("下月全月")},
        {&LibStringTable::StrLastMonthAll, QStringLiteral("上月全月"), QStringLiteral("上月全月")},
        {&LibStringTable::StrNextDay, QStringLiteral("后一天"), QStringLiteral("後一天")},
        {&LibStringTable::StrPrevDay, QStringLiteral("前一天"), QStringLiteral("前一天")},
        {&LibStringTable::StrYesterday, QStringLiteral("昨天"), QStringLiteral("昨天")},
        {&LibStringTable::StrAllDates, QStringLiteral("全部"), QStringLiteral("全部")},
        {&LibStringTable::StrMonthToDate, QStringLiteral("本月至今"), QStringLiteral("本月至今")},
        {&LibStringTable::StrTodayButton, QStringLiteral("今天"), QStringLiteral("今天")},
    };
    // clang-format on
    static_assert(sizeof(rows) / sizeof(rows[0]) * sizeof(QString) == sizeof(LibStringTable),
        "every text of the table has one row");
    for (const LibStringRow &row : rows)
        t.*row.text = traditional ? row.traditional : row.simplified;
}

std::optional<LibStringTable> &table()
{
    static std::optional<LibStringTable> t;
    return t;
}

} // namespace

LibStringTable libStringsFor(int languageId)
{
    // Any language but traditional Chinese gets the simplified texts: an empty table left the
    // grid's menu without captions and the counts without their words.
    LibStringTable t;
    fill(t, languageId == LangTraditionalChinese);
    return t;
}

const LibStringTable &LibStrings()
{
    if (!table())
        reloadLibStrings();
    return *table();
}

void reloadLibStrings()
{
    table() = libStringsFor(hasPlatform() ? platform().systemLanguageId() : 0);
}

} // namespace kovra
