#include "ClsPublicStrings.h"

#include "LibStrings.h"
#include "Platform.h"

ClsPublicStrings::ClsPublicStrings()
{
    LoadStrs();
}

void ClsPublicStrings::LoadStrs()
{
    const int language = kovra::hasPlatform() ? kovra::platform().systemLanguageId() : 0;
    if (language != kovra::LangSimplifiedChinese && language != kovra::LangTraditionalChinese)
        return;
    const kovra::LibStringTable t = kovra::libStringsFor(language);
    StrUnNamed = t.StrUnNamed;
    StrSaveFromTit = t.StrSaveFromTit;
    StrSaveFormatInfo = t.StrSaveFormatInfo;
    StrSaveFormatInfo2 = t.StrSaveFormatInfo2;
    StrTure = t.StrTure;
    StrFalse = t.StrFalse;
    StrNoData = t.StrNoData;
    StrEmpty = t.StrEmpty;
    StrNum = t.StrNum;
    StrCopyErr = t.StrCopyErr;
    PYCode = t.PYCode;
    StrZero = t.StrZero;
    StrNum0 = t.StrNum0;
    StrNum1 = t.StrNum1;
    StrNum2 = t.StrNum2;
    StrNum3 = t.StrNum3;
    StrNum4 = t.StrNum4;
    StrNum5 = t.StrNum5;
    StrNum6 = t.StrNum6;
    StrNum7 = t.StrNum7;
    StrNum8 = t.StrNum8;
    StrNum9 = t.StrNum9;
    StrNum10 = t.StrNum10;
    StrHundred = t.StrHundred;
    StrThousand = t.StrThousand;
    StrWan = t.StrWan;
    StrBillion = t.StrBillion;
    StrYuan = t.StrYuan;
    StrJiao = t.StrJiao;
    StrFen = t.StrFen;
    StrInteger = t.StrInteger;
    StrNegative = t.StrNegative;
    StrToday = t.StrToday;
    StrYear = t.StrYear;
    StrMonth = t.StrMonth;
    StrDonotFill = t.StrDonotFill;
}
