#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The user-interface languages: one built-in translation text per language,
    chosen from the user's Windows locale once at start-up.

    Each text is in the toolkit's translation-file format and maps the same 13
    keys: the texts of the audio device selector, then the not-found message.
    "NUVOMAPRODUCT" stands for the program's name in every text.
*/

/** The 25 language codes, in the order in which a locale's code is compared. */
const juce::StringArray& getLanguageCodes();

/** The translation text of a language code, exactly as built in (placeholder
    included); empty for a code without a text. */
juce::String getTranslationText (const juce::String& languageCode);

/** The language code that a locale name (such as "pt-BR") selects, or empty
    when none of the 25 matches. */
juce::String chooseLanguage (const juce::String& localeName);

/** The text that a locale name selects, with the program's name in place of
    the placeholder; empty when no language matches. */
juce::String translationsForLocale (const juce::String& localeName);

/** The language code that the user's default locale selects, or empty. */
juce::String chooseUserLanguage();

/** Installs the translations of the user's default locale as the toolkit's
    current ones (empty mappings when no language matches). */
void installTranslations();
