#pragma once

// The library's own texts, simplified or traditional, chosen once by the system language.

#include <QString>

namespace kovra {

// The texts that programs read through ClsPublicStrings.
struct PublicStringSet {
    QString StrUnNamed;
    QString StrSaveFromTit;
    QString StrSaveFormatInfo;
    QString StrSaveFormatInfo2;
    QString StrTure;
    QString StrFalse;
    QString StrNoData;
    QString StrEmpty;
    QString StrNum;
    QString StrCopyErr;
    QString PYCode;
    QString StrZero;
    QString StrNum0;
    QString StrNum1;
    QString StrNum2;
    QString StrNum3;
    QString StrNum4;
    QString StrNum5;
    QString StrNum6;
    QString StrNum7;
    QString StrNum8;
    QString StrNum9;
    QString StrNum10;
    QString StrHundred;
    QString StrThousand;
    QString StrWan;
    QString StrBillion;
    QString StrYuan;
    QString StrJiao;
    QString StrFen;
    QString StrInteger;
    QString StrNegative;
    QString StrToday;
    QString StrYear;
    QString StrMonth;
    QString StrDonotFill;
};

struct LibStringTable : PublicStringSet {
    QString StrQueryErr;
    QString StrUnknownType;
    QString StrSortAsc;
    QString StrSortDesc;
    QString StrCopyCol;
    QString StrCopyAll;
    QString StrAutoWidthTight;
    QString StrAutoWidthLoose;
    QString StrExportToFile;
    QString StrSaveFormatXlsx;
    QString StrFileWritten;
    QString StrExporting;
    QString StrMidCopy;
    QString StrClearFilterTip;
    QString StrBlurFilter;
    QString StrFilterBoxTip;
    QString StrRowCount;
    // Before the count label's text while a list is still being read; the caption of the wait for its end.
    QString StrReading;
    QString StrRightMenu;
    QString StrGridTip;
    QString StrYearToDate;
    QString StrEndDate;
    QString StrStartDate;
    QString StrNextMonthAll;
    QString StrLastMonthAll;
    QString StrNextDay;
    QString StrPrevDay;
    QString StrYesterday;
    QString StrAllDates;
    QString StrMonthToDate;
    QString StrTodayButton;
};

// The library-wide table, filled on first use from the platform's system language.
const LibStringTable &LibStrings();
// Fills the table again (after the system language changed, e.g. in tests).
void reloadLibStrings();
// The table for a language id: 1028 traditional, any other simplified.
LibStringTable libStringsFor(int languageId);

} // namespace kovra
