#pragma once
// A set of values of a small enumeration, bit n standing for value n, in an unsigned integer
// wide enough for all of them (a byte for the confirmation status, 64 bits for ticket items).

#include <initializer_list>
#include <type_traits>

template <class E, class Bits>
class TEnumSet {
    static_assert(std::is_enum_v<E> && std::is_unsigned_v<Bits>);

public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            Include(v);
    }
    static constexpr TEnumSet FromBits(Bits bits)
    {
        TEnumSet s;
        s.fBits = bits;
        return s;
    }

    constexpr Bits ToBits() const { return fBits; }
    constexpr bool Contains(E v) const { return InRange(v) && (fBits & Bit(v)); }
    constexpr bool IsEmpty() const { return fBits == 0; }
    // Values past the width of the set are ignored.
    constexpr void Include(E v)
    {
        if (InRange(v))
            fBits |= Bit(v);
    }
    constexpr void Exclude(E v)
    {
        if (InRange(v))
            fBits &= Bits(~Bit(v));
    }

    constexpr TEnumSet operator|(TEnumSet o) const { return FromBits(Bits(fBits | o.fBits)); }
    constexpr TEnumSet operator&(TEnumSet o) const { return FromBits(Bits(fBits & o.fBits)); }
    constexpr TEnumSet operator-(TEnumSet o) const { return FromBits(Bits(fBits & ~o.fBits)); }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    static constexpr bool InRange(E v) { return unsigned(v) < sizeof(Bits) * 8; }
    static constexpr Bits Bit(E v) { return Bits(Bits(1) << unsigned(v)); }

    Bits fBits = 0;
};
