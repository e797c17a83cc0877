#pragma once

#include <QStringView>

// How a text reads as an IPv4 address. Pure: one rule for every place that takes an address as
// text, each asking for the form it needs.
namespace Ipv4Text {

// Ordered from loosest to strictest: each form holds for the texts of the forms after it.
enum class Form {
    // Anything but four dot-separated groups of one to three ASCII digits.
    none,
    // Four such groups, some above 255 ("999.300.1.1"): the shape of an address only.
    shaped,
    // Every group 0 to 255, some written with a leading zero ("010.0.0.1"), which other parsers
    // read as another address (octal).
    dotted,
    // Every group 0 to 255 written without leading zeros: the one way to write the address.
    canonical,
};

Form formOf(QStringView text);

// Whether text has at least the form wanted.
inline bool reads(QStringView text, Form wanted)
{
    return formOf(text) >= wanted;
}

} // namespace Ipv4Text
