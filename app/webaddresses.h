#pragma once
// The web pages the menu opens; our own settings.
#include <QString>

namespace pv::app::web {

inline const QString kFaqs = QStringLiteral("https://www.pellandrovick.example/faq.html");
inline const QString kRaffleStock = QStringLiteral("https://shop.pellandrovick.example/raffle-tickets.html");
inline const QString kAuctionStock = QStringLiteral("https://shop.pellandrovick.example/auction-cards.html");
inline const QString kShopHome = QStringLiteral("https://shop.pellandrovick.example/");
inline const QString kKvlSite = QStringLiteral("https://www.kvl.example.org/");
// Shared by the "KVL" menu's second item and "&KVL Ordering".
inline const QString kKvlOrder = QStringLiteral("https://shop.pellandrovick.example/kvl.html");

} // namespace pv::app::web
