#include "LibStrings.h"

#include "Platform.h"

#include <optional>

namespace kovra {

namespace {

void fillSimplified(LibStringTable &t)
{
    t.StrQueryErr = QStringLiteral("遇到问题,查询语句是");
    t.StrUnknownType = QStringLiteral("未知类型");
    t.StrUnNamed = QStringLiteral("未命名.xml");
    t.StrSaveFromTit = QStringLiteral("保存文件");
    t.StrSaveFormatInfo = QStringLiteral("可以被Excel打开的XML表格文件");
    t.StrSaveFormatInfo2 = QStringLiteral("所有文件(*.*)");
    t.StrTure = QStringLiteral("是");
    t.StrFalse = QStringLiteral("否");
    t.StrNoData = QStringLiteral("(无数据)");
    t.StrEmpty = QStringLiteral("(空白)");
    t.StrNum = QStringLiteral("数量");
    t.StrCopyErr = QStringLiteral("复制时出现错误!");
    t.PYCode = QStringLiteral("助记码");
    t.StrZero = QStringLiteral("零元整");
    t.StrNum0 = QStringLiteral("零");
    t.StrNum1 = QStringLiteral("壹");
    t.StrNum2 = QStringLiteral("贰");
    t.StrNum3 = QStringLiteral("叁");
    t.StrNum4 = QStringLiteral("肆");
    t.StrNum5 = QStringLiteral("伍");
    t.StrNum6 = QStringLiteral("陆");
    t.StrNum7 = QStringLiteral("柒");
    t.StrNum8 = QStringLiteral("捌");
    t.StrNum9 = QStringLiteral("玖");
    t.StrNum10 = QStringLiteral("拾");
    t.StrHundred = QStringLiteral("佰");
    t.StrThousand = QStringLiteral("仟");
    t.StrWan = QStringLiteral("万");
    t.StrBillion = QStringLiteral("亿");
    t.StrYuan = QStringLiteral("元");
    t.StrJiao = QStringLiteral("角");
    t.StrFen = QStringLiteral("分");
    t.StrInteger = QStringLiteral("整");
    t.StrNegative = QStringLiteral("负");
    t.StrToday = QStringLiteral("今天:");
    t.StrYear = QStringLiteral("年");
    t.StrMonth = QStringLiteral("月");
    t.StrDonotFill = QStringLiteral("不填写");
    t.StrSortAsc = QStringLiteral("升序排列");
    t.StrSortDesc = QStringLiteral("降序排列");
    t.StrCopyCol = QStringLiteral("复制此列");
    t.StrCopyAll = QStringLiteral("复制全部");
    t.StrAutoWidthTight = QStringLiteral("自动设置表格列宽(紧缩)");
    t.StrAutoWidthLoose = QStringLiteral("自动设置表格列宽(松散)");
    t.StrMidCopy = QStringLiteral("中键复制");
    t.StrClearFilterTip = QStringLiteral("点击这里或Ctrl+Enter清除快速搜索通道");
    t.StrBlurFilter = QStringLiteral("启用模糊查询");
    t.StrFilterBoxTip = QStringLiteral("左键选中,中键清除,下拉选择");
    t.StrRowCount = QStringLiteral("当前显示: 条目数=");
    t.StrRightMenu = QStringLiteral("右键菜单");
    t.StrGridTip = QStringLiteral("左键选中,中键复制,右键搜索");
    t.StrYearToDate = QStringLiteral("年度至今");
    t.StrEndDate = QStringLiteral("截止日期:");
    t.StrStartDate = QStringLiteral("起始日期:");
    t.StrNextMonthAll = QStringLiteral("下月全月");
    t.StrLastMonthAll = QStringLiteral("上月全月");
    t.StrNextDay = QStringLiteral("后一天");
    t.StrPrevDay = QStringLiteral("前一天");
    t.StrYesterday = QStringLiteral("昨天");
    t.StrAllDates = QStringLiteral("全部");
    t.StrMonthToDate = QStringLiteral("本月至今");
    t.StrTodayButton = QStringLiteral("今天");
}

void fillTraditional(LibStringTable &t)
{
    t.StrQueryErr = QStringLiteral("遇到問題,查詢語句是");
    t.StrUnknownType = QStringLiteral("未知類型");
    t.StrUnNamed = QStringLiteral("未命名.xml");
    t.StrSaveFromTit = QStringLiteral("保存文件");
    t.StrSaveFormatInfo = QStringLiteral("可以被Excel打開的XML表格文件");
    t.StrSaveFormatInfo2 = QStringLiteral("所有文件(*.*)");
    t.StrTure = QStringLiteral("是");
    t.StrFalse = QStringLiteral("否");
    t.StrNoData = QStringLiteral("(無數據)");
    t.StrEmpty = QStringLiteral("(空白)");
    t.StrNum = QStringLiteral("數量");
    t.StrCopyErr = QStringLiteral("複製時出現錯誤!");
    t.PYCode = QStringLiteral("助記碼");
    t.StrZero = QStringLiteral("零元整");
    t.StrNum0 = QStringLiteral("零");
    t.StrNum1 = QStringLiteral("壹");
    t.StrNum2 = QStringLiteral("貳");
    t.StrNum3 = QStringLiteral("三");
    t.StrNum4 = QStringLiteral("肆");
    t.StrNum5 = QStringLiteral("伍");
    t.StrNum6 = QStringLiteral("陸");
    t.StrNum7 = QStringLiteral("柒");
    t.StrNum8 = QStringLiteral("捌");
    t.StrNum9 = QStringLiteral("玖");
    t.StrNum10 = QStringLiteral("拾");
    t.StrHundred = QStringLiteral("佰");
    t.StrThousand = QStringLiteral("仟");
    t.StrWan = QStringLiteral("萬");
    t.StrBillion = QStringLiteral("億");
    t.StrYuan = QStringLiteral("元");
    t.StrJiao = QStringLiteral("角");
    t.StrFen = QStringLiteral("分");
    t.StrInteger = QStringLiteral("整");
    t.StrNegative = QStringLiteral("負");
    t.StrToday = QStringLiteral("今天:");
    t.StrYear = QStringLiteral("年");
    t.StrMonth = QStringLiteral("月");
    t.StrDonotFill = QStringLiteral("不填寫");
    t.StrSortAsc = QStringLiteral("升冪排列");
    t.StrSortDesc = QStringLiteral("降冪排列");
    t.StrCopyCol = QStringLiteral("複製此列");
    t.StrCopyAll = QStringLiteral("複製全部");
    t.StrAutoWidthTight = QStringLiteral("自動設置表格列寬(緊縮)");
    t.StrAutoWidthLoose = QStringLiteral("自動設置表格列寬(鬆散)");
    t.StrMidCopy = QStringLiteral("中鍵複製");
    t.StrClearFilterTip = QStringLiteral("點擊這裏或Ctrl+Enter清除快速搜索通道");
    t.StrBlurFilter = QStringLiteral("啓用模糊查詢");
    t.StrFilterBoxTip = QStringLiteral("左鍵選中,中鍵清除,下拉選擇");
    t.StrRowCount = QStringLiteral("當前顯示: 條目數=");
    t.StrRightMenu = QStringLiteral("右鍵菜單");
    t.StrGridTip = QStringLiteral("左鍵選中,中鍵複製,右鍵搜索");
    t.StrYearToDate = QStringLiteral("年度至今");
    t.StrEndDate = QStringLiteral("截止日期:");
    t.StrStartDate = QStringLiteral("起始日期:");
    t.StrNextMonthAll = QStringLiteral("下月全月");
    t.StrLastMonthAll = QStringLiteral("上月全月");
    t.StrNextDay = QStringLiteral("後一天");
    t.StrPrevDay = QStringLiteral("前一天");
    t.StrYesterday = QStringLiteral("昨天");
    t.StrAllDates = QStringLiteral("全部");
    t.StrMonthToDate = QStringLiteral("本月至今");
    t.StrTodayButton = QStringLiteral("今天");
}

std::optional<LibStringTable> &table()
{
    static std::optional<LibStringTable> t;
    return t;
}

} // namespace

LibStringTable libStringsFor(int languageId)
{
    LibStringTable t;
    if (languageId == LangSimplifiedChinese)
        fillSimplified(t);
    else if (languageId == LangTraditionalChinese)
        fillTraditional(t);
    return t;
}

const LibStringTable &LibStrings()
{
    if (!table())
        reloadLibStrings();
    return *table();
}

void reloadLibStrings() { table() = libStringsFor(hasPlatform() ? platform().systemLanguageId() : 0); }

} // namespace kovra
