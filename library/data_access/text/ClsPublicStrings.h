#pragma once

// The library's texts that programs may use, in the system language's set.

#include <QString>

class ClsPublicStrings {
public:
    ClsPublicStrings();

    // Fills the texts by the system language: 2052 simplified, 1028 traditional; any other
    // language assigns nothing, so the texts keep what they held (empty for a new object).
    void LoadStrs();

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
