#pragma once
// The web pages the menu opens and the maker's lines of the about box;
// our own settings, compiled in.
#include <QString>

namespace pv::app::web {

inline const QString kFaqs = QStringLiteral("https://www.pellandrovick.example/faq.html");
inline const QString kRaffleStock = QStringLiteral("https://shop.pellandrovick.example/raffle-tickets.html");
inline const QString kAuctionStock = QStringLiteral("https://shop.pellandrovick.example/auction-cards.html");
inline const QString kShopHome = QStringLiteral("https://shop.pellandrovick.example/");
inline const QString kKvlSite = QStringLiteral("https://www.kvl.example.org/");
// Shared by the "KVL" menu's second item and "&KVL Ordering".
inline const QString kKvlOrder = QStringLiteral("https://shop.pellandrovick.example/kvl.html");

// The maker's lines of the about box.
inline const QString kMakerLine = QStringLiteral("The Gorvane, Pellandrovick Software");
inline const QString kTelephoneLine = QStringLiteral("Telephone (555) 010-4477  \u00B7  Fax (555) 010-4478");

} // namespace pv::app::web
