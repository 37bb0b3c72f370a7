// The user-interface languages: the locale rule, the 25 built-in translation
// texts (format, keys, the not-found message, the placeholder), and the
// texts that the toolkit then shows translated, in process.

#include "MainComponentAccess.h"
#include "MainWindow.h"
#include "Translations.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

using Access = MainComponentAccess;

namespace
{
    // The plain juce::String constructor expects ASCII, so any literal that may hold accents or
    // non-Latin script has to pass through here before it is compared.
    juce::String utf8 (const char* text)    { return juce::String::fromUTF8 (text); }

    // The order is part of the contract: the tests compare line i of a text with entry i. Entry
    // 12, the not-found message, is the only key that holds the placeholder, so loops that stop at
    // 12 leave it to a separate check. A new key also means changing the literal 12 and 13 bounds
    // and the two value arrays below.
    const char* const keys[] {
        "Audio device type:",
        "Device:",
        "Output:",
        "Active MIDI inputs:",
        "Sample rate:",
        "Audio buffer size:",
        "Test",
        "none",
        "No MIDI inputs available",
        "Show advanced settings...",
        "Control Panel",
        "Error when trying to open audio device!",
        "NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT.",
    };

    // One expected language. The not-found value is held for each language because it is the only
    // translated text checked word for word in all of them.
    struct Language
    {
        const char* code;
        const char* notFound;   // the value of the last key, placeholder included
    };

    // The order must match getLanguageCodes(), which is compared with this table entry by entry.
    // Each message holds the placeholder exactly twice, and the length check further down relies
    // on that count.
    const Language languages[] {
        { "en", "NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." },
        { "pl", "Nie znaleziono wtyczki VST3 NUVOMAPRODUCT. Zainstaluj ponownie NUVOMAPRODUCT." },
        { "de", "NUVOMAPRODUCT VST3 wurde nicht gefunden. Installiere NUVOMAPRODUCT erneut." },
        { "es", "No se encontró NUVOMAPRODUCT VST3. Vuelve a instalar NUVOMAPRODUCT." },
        { "fr", "NUVOMAPRODUCT VST3 est introuvable. Réinstallez NUVOMAPRODUCT." },
        { "it", "NUVOMAPRODUCT VST3 non trovato. Reinstalla NUVOMAPRODUCT." },
        { "pt", "NUVOMAPRODUCT VST3 não foi encontrado. Reinstale o NUVOMAPRODUCT." },
        { "id", "NUVOMAPRODUCT VST3 tidak ditemukan. Instal ulang NUVOMAPRODUCT." },
        { "ja", "NUVOMAPRODUCT VST3が見つかりません。NUVOMAPRODUCTを再インストールしてください。" },
        { "ko", "NUVOMAPRODUCT VST3를 찾을 수 없습니다. NUVOMAPRODUCT를 다시 설치하세요." },
        { "zh-Hans", "未找到NUVOMAPRODUCT VST3。请重新安装NUVOMAPRODUCT。" },
        { "zh-Hant", "找不到NUVOMAPRODUCT VST3。請重新安裝NUVOMAPRODUCT。" },
        { "hi", "NUVOMAPRODUCT VST3 नहीं मिला। NUVOMAPRODUCT फिर से इंस्टॉल करें।" },
        { "ar", "لم يتم العثور على NUVOMAPRODUCT VST3. أعد تثبيت NUVOMAPRODUCT." },
        { "ru", "NUVOMAPRODUCT VST3 не найден. Переустановите NUVOMAPRODUCT." },
        { "uk", "NUVOMAPRODUCT VST3 не знайдено. Перевстановіть NUVOMAPRODUCT." },
        { "tr", "NUVOMAPRODUCT VST3 bulunamadı. NUVOMAPRODUCT uygulamasını yeniden yükleyin." },
        { "cs", "NUVOMAPRODUCT VST3 nebyl nalezen. Nainstalujte NUVOMAPRODUCT znovu." },
        { "sk", "NUVOMAPRODUCT VST3 sa nenašiel. Znova nainštalujte NUVOMAPRODUCT." },
        { "nl", "NUVOMAPRODUCT VST3 is niet gevonden. Installeer NUVOMAPRODUCT opnieuw." },
        { "ro", "NUVOMAPRODUCT VST3 nu a fost găsit. Reinstalează NUVOMAPRODUCT." },
        { "hu", "A NUVOMAPRODUCT VST3 nem található. Telepítsd újra a NUVOMAPRODUCT alkalmazást." },
        { "sv", "NUVOMAPRODUCT VST3 hittades inte. Installera om NUVOMAPRODUCT." },
        { "th", "ไม่พบ NUVOMAPRODUCT VST3 โปรดติดตั้ง NUVOMAPRODUCT ใหม่" },
        { "vi", "Không tìm thấy NUVOMAPRODUCT VST3. Hãy cài đặt lại NUVOMAPRODUCT." },
    };

    /** The values of the first twelve keys in the two languages given in full besides English. */
    const char* const germanValues[] {
        "Audiogerätetyp:", "Gerät:", "Ausgang:", "Aktive MIDI-Eingänge:", "Abtastrate:", "Audiopuffergröße:",
        "Test", "keines", "Keine MIDI-Eingänge verfügbar", "Erweiterte Einstellungen anzeigen...",
        "Systemsteuerung", "Das Audiogerät konnte nicht geöffnet werden.",
    };

    // Parallel to the first twelve keys by index, like the German array. The labels end in the
    // full-width colon that the format test demands.
    const char* const simplifiedChineseValues[] {
        "音频设备类型：", "设备：", "输出：", "启用的MIDI输入：", "采样率：", "音频缓冲区大小：",
        "测试", "无", "没有可用的MIDI输入", "显示高级设置...", "控制面板", "无法打开音频设备。",
    };

    /** One line of a text, split into its key and value; empty when the line is not exactly `"key" = "value"`. */
    std::optional<std::pair<juce::String, juce::String>> splitLine (const juce::String& line)
    {
        // The five-character separator includes the closing quote of the key and the opening quote
        // of the value, so a differently spaced equals sign is not found.
        auto separator = line.indexOf ("\" = \"");

        // The index is -1 when there is no separator and 0 when the line's opening quote is itself
        // the start of the separator; both fall below 1.
        if (! line.startsWithChar ('"') || ! line.endsWithChar ('"') || separator < 1)
            return std::nullopt;

        // For `"Test" = "Test"` the separator is at 5 and the length is 15, so the key is
        // characters 1 to 4 and the value, starting at 5 + 5, is characters 10 to 13.
        auto key = line.substring (1, separator);
        auto value = line.substring (separator + 5, line.length() - 1);

        // The format has no escapes, so a quote left inside either part means a malformed line,
        // such as one with a second separator. A line that ends right after the separator gives an
        // empty value and is rejected too.
        if (key.containsChar ('"') || value.containsChar ('"') || value.isEmpty())
            return std::nullopt;

        return std::make_pair (key, value);
    }

    // Builds the expected message by replacing every placeholder in a table text, independently of
    // the code under test.
    juce::String withProductName (const char* text)
    {
        return utf8 (text).replace ("NUVOMAPRODUCT", "Nuvoma2");
    }
}

//==============================================================================
namespace
{
    // One input of the locale rule and the code it must yield.
    struct LocaleCase
    {
        const char* localeName;
        const char* code;       // empty: no language
    };

    // Together the rows fix these rules: case is ignored, the part before the first "-" must match
    // a language as a whole, and an unknown or empty language gives an empty code. Chinese becomes
    // simplified unless the name carries a traditional mark, which is why "zh-MO" and "zh-Hant-MO"
    // differ.
    const LocaleCase localeCases[] {
        { "en-US", "en" },
        { "en-GB", "en" },
        { "pt-BR", "pt" },
        { "pt-PT", "pt" },
        { "sr-Latn-RS", "" },
        { "zh-CN", "zh-Hans" },
        { "zh-SG", "zh-Hans" },
        { "zh-TW", "zh-Hant" },
        { "zh-HK", "zh-Hant" },
        { "zh-Hant-MO", "zh-Hant" },
        { "zh-MO", "zh-Hans" },
        { "zh-Hans-HK", "zh-Hant" },    // "hk" anywhere marks the traditional script
        { "zh", "zh-Hans" },
        { "DE-DE", "de" },
        { "ZH-TW", "zh-Hant" },
        { "ZH-HANS-CN", "zh-Hans" },
        { "Ja-jp", "ja" },
        { "de", "de" },
        { "fil", "" },
        { "fil-PH", "" },
        { "en_US", "" },                // only "-" separates the language
        { "-US", "" },
        { "", "" },
    };
}

TEST (Translations, TheLocaleRulePicksTheLanguageCodeOrNone)
{
    for (auto& c : localeCases)
        EXPECT_EQ (chooseLanguage (c.localeName), juce::String (c.code)) << "locale \"" << c.localeName << "\"";
}

TEST (Translations, TheTwentyFiveCodesInTheirOrder)
{
    // Array comparison covers order, count and letter case, so a code that is added, moved or
    // respelled fails here.
    juce::StringArray expected;

    for (auto& language : languages)
        expected.add (language.code);

    EXPECT_EQ (getLanguageCodes(), expected);
    // The lookup takes exact codes, not locale names. "zh" and "DE" resolve only through
    // chooseLanguage, which turns them into "zh-Hans" and "de".
    EXPECT_TRUE (getTranslationText ("fil").isEmpty());
    EXPECT_TRUE (getTranslationText ("zh").isEmpty());
    EXPECT_TRUE (getTranslationText ("DE").isEmpty());
}

TEST (Translations, EveryTextHasTheThirteenKeysInOrderInTheExactLineFormat)
{
    for (auto& language : languages)
    {
        SCOPED_TRACE (language.code);
        auto text = getTranslationText (language.code);

        // No header, no carriage returns, no escapes, no final line feed.
        ASSERT_TRUE (text.startsWith ("\"Audio device type:\" = \""));
        EXPECT_FALSE (text.endsWithChar ('\n'));
        EXPECT_FALSE (text.containsChar ('\r'));
        EXPECT_FALSE (text.containsChar ('\\'));

        // The empty third argument turns off quote handling, so every line feed splits. A final
        // line feed would add an empty fourteenth entry.
        auto lines = juce::StringArray::fromTokens (text, "\n", "");
        ASSERT_EQ (lines.size(), 13);

        for (int i = 0; i < 13; ++i)
        {
            auto mapping = splitLine (lines[i]);
            // The assertion guards the dereferences below. It ends the whole test, so languages
            // after a malformed line are not examined.
            ASSERT_TRUE (mapping.has_value()) << lines[i];
            EXPECT_EQ (mapping->first, utf8 (keys[i]));

            // Labels keep their colon: full-width in Chinese, after a space in French.
            if (juce::String (keys[i]).endsWithChar (':'))
            {
                // Only the two Chinese codes start with "zh". Japanese falls into the last branch
                // and needs the plain colon with no space before it.
                if (juce::String (language.code).startsWith ("zh"))
                    EXPECT_TRUE (mapping->second.endsWith (utf8 ("\xef\xbc\x9a"))) << mapping->second;
                else if (juce::String (language.code) == "fr")
                    EXPECT_TRUE (mapping->second.endsWith (" :")) << mapping->second;
                else
                    EXPECT_TRUE (mapping->second.endsWithChar (':') && ! mapping->second.endsWith (" :")) << mapping->second;
            }
            else
            {
                EXPECT_FALSE (mapping->second.endsWithChar (':')) << mapping->second;
            }
        }

        EXPECT_EQ (splitLine (lines[12])->second, utf8 (language.notFound));
    }
}

TEST (Translations, EnglishMapsEveryKeyToItselfAndGermanAndChineseAreAsGiven)
{
    auto english = juce::StringArray::fromTokens (getTranslationText ("en"), "\n", "");
    auto german = juce::StringArray::fromTokens (getTranslationText ("de"), "\n", "");
    auto chinese = juce::StringArray::fromTokens (getTranslationText ("zh-Hans"), "\n", "");
    ASSERT_EQ (english.size(), 13);
    ASSERT_EQ (german.size(), 13);
    ASSERT_EQ (chinese.size(), 13);

    // All thirteen are compared, so the English not-found message must also equal its key,
    // placeholder included.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (splitLine (english[i])->second, utf8 (keys[i]));

    // Stops before the last line, whose value the previous test compares with the languages table.
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (splitLine (german[i])->second, utf8 (germanValues[i]));
        EXPECT_EQ (splitLine (chinese[i])->second, utf8 (simplifiedChineseValues[i]));
    }
}

TEST (Translations, TheToolkitReadsThirteenMappingsWithTheProductNameInPlace)
{
    // The product name is replaced in the keys as well as in the values, so the toolkit has to be
    // asked for the message with the real name in it.
    const auto notFound = juce::String ("Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.");

    for (auto& language : languages)
    {
        SCOPED_TRACE (language.code);

        // Any locale name of the language, with a region.
        auto localeName = juce::String (language.code) == "zh-Hant" ? juce::String ("zh-TW")
                        : juce::String (language.code) == "zh-Hans" ? juce::String ("zh-CN")
                        : juce::String (language.code) + "-XX";
        // The made-up region shows that only the language part counts here: "de-XX" must give the
        // German text.
        auto text = translationsForLocale (localeName);

        EXPECT_FALSE (text.contains ("NUVOMAPRODUCT"));
        // The placeholder occurs twice in the last key and twice in its value. Each replacement
        // changes the length by 7 - 13 = -6, so the text must shrink by exactly 24 characters,
        // which shows that nothing was added or dropped elsewhere.
        EXPECT_EQ (text.length(), getTranslationText (language.code).length()
                                   + 4 * (juce::String ("Nuvoma2").length() - juce::String ("NUVOMAPRODUCT").length()));

        juce::LocalisedStrings strings (text, false);
        // Mappings are stored by key, so 13 means that every line was parsed and no two keys
        // collided.
        EXPECT_EQ (strings.getMappings().size(), 13);
        EXPECT_EQ (strings.translate (notFound), withProductName (language.notFound));

        // The fallback argument tells a missing key from one whose translation equals the key, as
        // in English or for "Test" in German.
        for (int i = 0; i < 12; ++i)
            EXPECT_NE (strings.translate (utf8 (keys[i]), "<missing>"), "<missing>") << keys[i];

        // The keys are case-sensitive.
        EXPECT_EQ (strings.translate (notFound.toUpperCase()), notFound.toUpperCase());
    }
}

TEST (Translations, ALocaleWithoutALanguageGivesNoMappings)
{
    for (auto* name : { "sr-Latn-RS", "fil", "", "el-GR" })
    {
        auto text = translationsForLocale (name);
        EXPECT_TRUE (text.isEmpty()) << name;

        juce::LocalisedStrings strings (text, false);
        EXPECT_EQ (strings.getMappings().size(), 0);
        // Without a mapping the toolkit returns the text it was given, which is how an unsupported
        // locale ends up with English.
        EXPECT_EQ (strings.translate ("Device:"), "Device:");
    }
}

//==============================================================================
namespace
{
    /** Installs a language's texts as the toolkit's translations for the
        test's lifetime; the settings folder is empty before and after. */
    class InstalledTranslations : public testing::Test
    {
    protected:
        void SetUp() override        { test::removeInstallations(); test::clearSettings(); }

        // The window goes first, while the mappings it was built with still exist. The mappings
        // are global to the process, so they are reset to keep later tests untranslated, and the
        // settings are cleared last, when no window is left to write them.
        void TearDown() override
        {
            window = nullptr;
            juce::LocalisedStrings::setCurrentMappings (nullptr);
            test::clearSettings();
        }

        void install (const char* localeName)
        {
            // The toolkit takes ownership of the new object and deletes the previous one, so this
            // can be called repeatedly. It must run before openWindow(), because text that is
            // already translated does not change with the mappings.
            juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (translationsForLocale (localeName), false));
        }

        // The returned reference belongs to the window and is valid only until the window is reset
        // or replaced.
        MainComponent& openWindow()
        {
            // The manager takes ownership of the format.
            formats.addFormat (new juce::VST3PluginFormat());
            window = std::make_unique<Window> (formats);
            // Lets messages posted while the window was being built run before the test reads its
            // texts.
            test::pumpMessages (100);
            return *dynamic_cast<MainComponent*> (window->getContentComponent());
        }

        // Declared before the window so that it is destroyed after it, since the window is
        // constructed with this manager.
        juce::AudioPluginFormatManager formats;
        std::unique_ptr<Window> window;
    };
}

TEST_F (InstalledTranslations, TheNotFoundMessageIsShownInTheLanguageWithTheProductName)
{
    struct Case { const char* localeName; const char* message; };
    // The last case has no translation and must show the English message, still with the product
    // name rather than the placeholder.
    const Case cases[] {
        { "de-DE", "Nuvoma2 VST3 wurde nicht gefunden. Installiere Nuvoma2 erneut." },
        { "ja-JP", "Nuvoma2 VST3が見つかりません。Nuvoma2を再インストールしてください。" },
        { "zh-HK", "找不到Nuvoma2 VST3。請重新安裝Nuvoma2。" },
        { "el-GR", "Nuvoma2 VST3 could not be found. Reinstall Nuvoma2." },
    };

    for (auto& c : cases)
    {
        install (c.localeName);
        auto& content = openWindow();
        EXPECT_EQ (Access::messageLabel (content).getText(), utf8 (c.message)) << c.localeName;

        // The window's own texts stay as they are.
        EXPECT_EQ (window->getName(), "Nuvoma2");
        // None of these texts is among the thirteen keys, so they must read the same in every
        // language.
        EXPECT_EQ (Access::settingsButton (content).getButtonText(), "Audio / MIDI");
        EXPECT_EQ (Access::latchButton (content).getButtonText(), "LATCH");
        EXPECT_EQ (Access::panicButton (content).getButtonText(), "PANIC");
        // Closes the window before the next install() deletes the current mappings; the content
        // reference is dead from here on.
        window = nullptr;
    }
}
