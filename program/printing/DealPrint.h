#pragma once

// What a trade document's print preview shows: the header of the document screen and its lines
// as the grid holds them, without the lot serial and the item number, which paper does not need.

#include "printing/PrintLayout.h"

namespace kovra {

class DealDocument;
class KovraCellModel;
struct ShopContext;

inline const QString MakerNameQuery = QStringLiteral("select 用户姓名 from 用户信息表 where 用户编号=?");

PrintDocument printDocumentOf(const DealDocument &doc, const KovraCellModel &lines, const ShopContext &shop);

} // namespace kovra
