#pragma once
// A description made into the name of a parameterised test.
#include <cctype>
#include <string>

namespace pvtest {

inline std::string testName(std::string text)
{
    for (char &c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

} // namespace pvtest
