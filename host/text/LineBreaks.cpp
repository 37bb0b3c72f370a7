#include "LineBreaks.h"

#include <hb.h>

#include <algorithm>
#include <iterator>

namespace text
{
    namespace
    {
        // The Line_Break classes; OPW and CPW are wide brackets, EPX an
        // unassigned pictograph (only rules LB30 and LB30b tell them apart).
        enum Class : std::uint8_t
        {
            AI, AL, B2, BA, BB, BK, CB, CJ, CL, CM, CP, CR, EB, EM, EX, GL, H2, H3, HL, HY, ID, IN, IS,
            JL, JT, JV, LF, NL, NS, NU, OP, PO, PR, QU, RI, SA, SG, SP, SY, WJ, XX, ZW, ZWJ, OPW, CPW, EPX
        };

        struct Range { std::uint32_t first, last; Class cls; };

        const Range ranges[] =
        {
            #include "LineBreakData.inc"
        };

        Class rawClassOf (std::uint32_t c)
        {
            auto found = std::upper_bound (std::begin (ranges), std::end (ranges), c,
                                           [] (std::uint32_t v, const Range& r) { return v < r.first; });
            return found != std::begin (ranges) && c <= std::prev (found)->last ? std::prev (found)->cls : XX;
        }

        /** Rule LB1: the classes that the rules resolve to others. */
        Class classOf (std::uint32_t c)
        {
            switch (auto cls = rawClassOf (c))
            {
                case AI: case SG: case XX:  return AL;
                case CJ:                    return NS;
                case SA:
                {
                    auto g = hb_unicode_general_category (hb_unicode_funcs_get_default(), c);
                    return g == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || g == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ? CM : AL;
                }
                default:                    return cls;
            }
        }

        bool isOP (Class c)      { return c == OP || c == OPW; }
        bool isCP (Class c)      { return c == CP || c == CPW; }
        bool isID (Class c)      { return c == ID || c == EPX; }
        bool isAlpha (Class c)   { return c == AL || c == HL; }
        bool isHardBreak (Class c)   { return c == BK || c == CR || c == LF || c == NL; }
        bool isJamo (Class c)    { return c == JL || c == JV || c == JT || c == H2 || c == H3; }

        /** How far a number (rule LB25) has come at a position. */
        enum class Number { none, digits, closed };   // after NU (NU|SY|IS)*; and then CL or CP

        Number numberAfter (Number before, Class c)
        {
            if (c == NU)                                    return Number::digits;
            if (before == Number::digits && (c == SY || c == IS))   return Number::digits;
            if (before == Number::digits && (c == CL || isCP (c)))  return Number::closed;
            return Number::none;
        }

        /** Rule LB25, in the form of its regular expressions; `next` is the class after b. */
        bool inNumber (Class a, Class b, Class next, Number number)
        {
            return ((a == PR || a == PO) && (b == NU || ((isOP (b) || b == HY) && next == NU)))
                || ((isOP (a) || a == HY) && b == NU)
                || (number == Number::digits && (b == NU || b == SY || b == IS || b == CL || isCP (b)))
                || (number != Number::none && (b == PR || b == PO));
        }

        /** Rules LB11 to LB30b for the pair (a, b), with the class before a's
            spaces, the one before a, the one after b, the count of regional
            indicators that end in a and the number a ends. True: no break. */
        struct Context
        {
            Class beforeSpaces, beforeA, next;
            int indicators;
            Number number;
        };

        bool keepsTogether (Class a, Class b, const Context& x)
        {
            if (a == WJ || b == WJ)                                       return true;    // LB11
            if (a == GL)                                                  return true;    // LB12
            if (b == GL && a != SP && a != BA && a != HY)                 return true;    // LB12a
            if (b == CL || isCP (b) || b == EX || b == IS || b == SY)     return true;    // LB13
            if (isOP (x.beforeSpaces))                                      return true;    // LB14
            if (x.beforeSpaces == QU && isOP (b))                           return true;    // LB15
            if ((x.beforeSpaces == CL || isCP (x.beforeSpaces)) && b == NS)   return true;    // LB16
            if (x.beforeSpaces == B2 && b == B2)                            return true;    // LB17
            if (a == SP)                                                  return false;   // LB18
            if (a == QU || b == QU)                                       return true;    // LB19
            if (a == CB || b == CB)                                       return false;   // LB20
            if (b == BA || b == HY || b == NS || a == BB)                 return true;    // LB21
            if ((a == HY || a == BA) && x.beforeA == HL)                    return true;    // LB21a
            if (a == SY && b == HL)                                       return true;    // LB21b
            if (b == IN)                                                  return true;    // LB22
            if ((isAlpha (a) && b == NU) || (a == NU && isAlpha (b)))     return true;    // LB23
            if ((a == PR && (isID (b) || b == EB || b == EM))
                 || ((isID (a) || a == EB || a == EM) && b == PO))        return true;    // LB23a
            if (((a == PR || a == PO) && isAlpha (b))
                 || (isAlpha (a) && (b == PR || b == PO)))                return true;    // LB24
            if (inNumber (a, b, x.next, x.number))                                          return true;    // LB25
            if ((a == JL && (b == JL || b == JV || b == H2 || b == H3))
                 || ((a == JV || a == H2) && (b == JV || b == JT))
                 || ((a == JT || a == H3) && b == JT))                    return true;    // LB26
            if ((isJamo (a) && b == PO) || (a == PR && isJamo (b)))       return true;    // LB27
            if (isAlpha (a) && isAlpha (b))                               return true;    // LB28
            if (a == IS && isAlpha (b))                                   return true;    // LB29
            if (((isAlpha (a) || a == NU) && b == OP)
                 || (a == CP && (isAlpha (b) || b == NU)))                return true;    // LB30
            if (a == RI && b == RI && x.indicators % 2 == 1)                return true;    // LB30a
            if ((a == EB || a == EPX) && b == EM)                         return true;    // LB30b
            return false;                                                                 // LB31
        }
    }

    std::vector<LineBreak> findLineBreaks (const std::uint32_t* text, std::size_t length)
    {
        std::vector<LineBreak> breaks (length + 1, LineBreak::none);

        if (length == 0)
            return breaks;

        breaks[length] = LineBreak::mandatory;                                    // LB3

        // `a` is the class that the rules see before the position: a combining
        // mark takes the class of what it follows (LB9), or else AL (LB10).
        auto previous = classOf (text[0]);
        auto a = previous == CM || previous == ZWJ ? AL : previous;
        Class beforeSpaces = a == SP ? XX : a, beforeA = XX;
        int indicators = a == RI ? 1 : 0;
        auto number = numberAfter (Number::none, a);

        for (std::size_t i = 1; i < length; ++i)
        {
            const auto raw = classOf (text[i]);
            auto& result = breaks[i];

            if (previous == BK || previous == LF || previous == NL
                 || (previous == CR && raw != LF))                          result = LineBreak::mandatory;   // LB4, LB5
            else if (isHardBreak (raw) || raw == SP || raw == ZW)          result = LineBreak::none;        // LB6, LB7
            else if (beforeSpaces == ZW)                                    result = LineBreak::allowed;     // LB8
            else if (previous == ZWJ)                                       result = LineBreak::none;        // LB8a
            else if ((raw == CM || raw == ZWJ) && ! isHardBreak (a) && a != SP && a != ZW)
            {
                result = LineBreak::none;                                                                    // LB9
                previous = raw;
                continue;
            }
            else
            {
                const auto b = raw == CM || raw == ZWJ ? AL : raw;                                           // LB10
                auto next = XX;

                for (auto j = i + 1; j < length && next == XX; ++j)
                    if (auto c = classOf (text[j]); c != CM && c != ZWJ)
                        next = c;

                const Context context { beforeSpaces, beforeA, next, indicators, number };
                result = keepsTogether (a, b, context) ? LineBreak::none : LineBreak::allowed;
            }

            const auto b = raw == CM || raw == ZWJ ? AL : raw;
            indicators = b == RI ? indicators + 1 : 0;
            number = numberAfter (number, b);
            beforeA = a;
            a = b;

            if (b != SP)
                beforeSpaces = b;

            previous = raw;
        }

        return breaks;
    }
}
