#pragma once

// The sheet readers of the import: any bytes are read or refused with a SheetError, within small
// limits; no other exception, and no fault for the sanitizers.

#include "spreadsheet/SheetFile.h"

#include <QByteArray>

#include <stdexcept>

namespace kovra::test {

class SheetFuzz {
public:
    SheetFuzz()
    {
        m_limits.partBytes = 1 << 20;
        m_limits.rows = 2000;
        m_limits.cells = 20000;
        m_limits.cellChars = 1000;
    }

    void operator()(const QByteArray &input) const
    {
        using namespace sheet;
        try {
            switch (sniffFormat(input)) {
            case SheetFormat::Xlsx:
                xlsxSheetNames(input, m_limits);
                readXlsx(input, 0, m_limits);
                break;
            case SheetFormat::XmlSpreadsheet:
                xmlSpreadsheetNames(input, m_limits);
                readXmlSpreadsheet(input, 0, m_limits);
                break;
            case SheetFormat::OldExcel:
                break;
            case SheetFormat::Csv:
                readCsv(input, m_limits);
                break;
            }
        } catch (const SheetError &) {
        }
    }

private:
    sheet::ReadLimits m_limits;
};

} // namespace kovra::test
