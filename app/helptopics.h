#pragma once
// The help topics: each title is what the program asks for, each file an
// HTML page kept in resources/help. The same list, in this order, makes the
// chapters of the printed user manual.
#include <array>
#include <string_view>

namespace pv::app::help {

struct Topic
{
    std::string_view title;
    std::string_view file;
};

inline constexpr std::array<Topic, 9> kTopics{{
    {"Contents", "contents.html"},
    {"Select Mode", "select-mode.html"},
    {"Text Mode", "text-mode.html"},
    {"Background Mode", "background-mode.html"},
    {"Preview Mode", "preview-mode.html"},
    {"Printing Tickets", "printing.html"},
    {"Theater Setup", "theater.html"},
    {"Auction and Bucket Raffle Cards", "cards.html"},
    {"Utilities", "utilities.html"},
}};

inline constexpr std::string_view kManualFile = "pvp_user_manual.pdf";

} // namespace pv::app::help
