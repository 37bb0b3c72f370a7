/*
 * Picks the ordered list of Windows font families to try for a character. One list per kind of
 * character is built ahead from the UI language, and a lookup only classifies the character and
 * returns a reference to a ready list. Each list holds the same nine families, so kind and
 * language change the order, not the coverage. A new language rebuilds the lists in place, so
 * iterators into a list returned earlier do not survive it.
 */
#include "FallbackChain.h"

#include <hb.h>

#include <algorithm>

namespace text
{
    namespace
    {
        const char* const segoeUI      = "Segoe UI";
        const char* const segoeEmoji   = "Segoe UI Emoji";
        const char* const segoeSymbol  = "Segoe UI Symbol";
        const char* const yuGothic     = "Yu Gothic UI";
        const char* const yaHei        = "Microsoft YaHei UI";
        const char* const jhengHei     = "Microsoft JhengHei UI";
        const char* const malgun       = "Malgun Gothic";
        const char* const leelawadee   = "Leelawadee UI";
        const char* const nirmala      = "Nirmala UI";

        /** The CJK families in the order a UI language prefers them. */
        std::vector<std::string> cjkFamilies (const std::string& uiLanguage)
        {
            if (uiLanguage == "ja")       return { yuGothic, yaHei, jhengHei, malgun };
            if (uiLanguage == "zh-Hant")  return { jhengHei, yaHei, yuGothic, malgun };
            if (uiLanguage == "ko")       return { malgun, yaHei, jhengHei, yuGothic };
            // Also the order for "zh-Hans", an empty code and any language not named above.
            return { yaHei, jhengHei, yuGothic, malgun };
        }

        /** Pictographs that Windows draws from its emoji font. */
        bool isPictograph (char32_t c)
        {
            return (c >= 0x1f000 && c <= 0x1faff) || (c >= 0x2600 && c <= 0x27bf) || (c >= 0x2b00 && c <= 0x2bff)
                || c == 0x231a || c == 0x231b || c == 0x23f0 || c == 0x23f3;
        }
    }

    FallbackChain::FallbackChain (std::string language) : uiLanguage (std::move (language))
    {
        build();
    }

    void FallbackChain::setUiLanguage (std::string language)
    {
        uiLanguage = std::move (language);
        build();
    }

    void FallbackChain::build()
    {
        const auto cjk = cjkFamilies (uiLanguage);
        // Indexed by kind, so the rows must follow the order of the kind enumeration. The empty
        // row leaves the start to the UI language: Yu Gothic UI for "ja", Malgun Gothic for "ko".
        const std::vector<std::string> firsts[numKinds] = {
            { segoeUI }, {}, { yuGothic }, { malgun }, { jhengHei }, { leelawadee }, { nirmala },
            { segoeEmoji, segoeSymbol }, { segoeUI, segoeSymbol, segoeEmoji }
        };

        // Every chain ends with every family in the UI language's order, so
        // that a character any of them has is found.
        for (int kind = 0; kind < numKinds; ++kind)
        {
            auto chain = firsts[kind];
            chain.insert (chain.end(), cjk.begin(), cjk.end());

            for (auto* family : { segoeUI, leelawadee, nirmala, segoeSymbol, segoeEmoji })
                chain.push_back (family);

            // Each family once, where it first comes.
            auto& unique = chains[kind];
            // Without this, a rebuild would keep the previous language's order in front.
            unique.clear();

            for (auto& family : chain)
                if (std::find (unique.begin(), unique.end(), family) == unique.end())
                    unique.push_back (family);
        }
    }

    const std::vector<std::string>& FallbackChain::familiesFor (char32_t c, std::uint32_t script, bool runHasKana) const
    {
        // Has to precede the category test, which would send U+2600, an "other symbol", to the
        // symbol list.
        if (isPictograph (c))
            return chains[emoji];

        switch ((hb_script_t) script)
        {
            // Chinese and Japanese share these characters, so kana in the same run decide for
            // Japanese.
            case HB_SCRIPT_HAN:         return chains[runHasKana ? japanese : han];
            case HB_SCRIPT_HIRAGANA:
            case HB_SCRIPT_KATAKANA:    return chains[japanese];
            case HB_SCRIPT_HANGUL:      return chains[hangul];
            case HB_SCRIPT_BOPOMOFO:    return chains[bopomofo];
            case HB_SCRIPT_THAI:        return chains[thai];
            case HB_SCRIPT_DEVANAGARI:  return chains[devanagari];
            default:                    break;
        }

        // Reached by scripts without a case, such as Latin and Common: U+2211 is a math symbol and
        // gets the symbol list, the letter "a" the general one.
        const auto category = hb_unicode_general_category (hb_unicode_funcs_get_default(), (hb_codepoint_t) c);

        if (category == HB_UNICODE_GENERAL_CATEGORY_OTHER_SYMBOL || category == HB_UNICODE_GENERAL_CATEGORY_MATH_SYMBOL)
            return chains[symbol];

        return chains[other];
    }

    const std::vector<std::string>& FallbackChain::latinFamilies() const
    {
        return chains[other];
    }
}
