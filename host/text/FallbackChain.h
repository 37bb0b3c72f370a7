#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace text
{
    //==============================================================================
    /**
        The families of a stock Windows 10/11 that a character falls back to
        after the family asked for: by the character's script (as resolved in
        its run), emoji and symbols first to "Segoe UI Emoji" and "Segoe UI
        Symbol", and the CJK families in the order the UI language prefers.
        Han in a run with kana is Japanese, whatever the UI language.
    */
    class FallbackChain final
    {
    public:
        /** The UI language code (as chosen for the translations), e.g. "ja", "zh-Hant"; empty for none. */
        explicit FallbackChain (std::string uiLanguage = {});

        void setUiLanguage (std::string);
        const std::string& getUiLanguage() const    { return uiLanguage; }

        /** The families tried for a character, in order. `script` is the
            script of the character's run (an ISO 15924 tag as HarfBuzz's
            hb_script_t gives it); `runHasKana` tells that the run of CJK
            characters it is in holds Hiragana or Katakana. */
        const std::vector<std::string>& familiesFor (char32_t, std::uint32_t script, bool runHasKana) const;

        /** The families tried for Latin text: where a missing family's metrics come from. */
        const std::vector<std::string>& latinFamilies() const;

    private:
        enum Kind { other, han, japanese, hangul, bopomofo, thai, devanagari, emoji, symbol, numKinds };

        void build();

        std::string uiLanguage;
        std::vector<std::string> chains[numKinds];
    };
}
