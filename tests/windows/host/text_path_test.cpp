// The host's text path, in process, in the test prefix's stock-Windows fonts
// (scripts/wine-prefix.sh: the Windows families as renamed free fonts that
// cover what the real ones cover, and no font that stands in for a missing one).
//
// For each of the 25 languages, every character of its 13 texts gets a font
// of the chain that has it in its character map, the script's Windows font
// for the language's own letters; then shaping and order are checked on the
// glyphs the path produces: Arabic joined forms right to left, the Hindi
// vowel sign before its consonant and a conjunct, a Thai mark stacked above
// its base, and Latin inside Arabic in its own order. Last, an output
// device with a Japanese name in the settings dialog's combo box and its menu.

#include "AudioSettingsPanel.h"
#include "HostLookAndFeel.h"
#include "TextShaping.h"
#include "Translations.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace
{
    juce::String utf8 (const char* text)    { return juce::String::fromUTF8 (text); }

    const char* const latinFamily = "Verdana";

    /** The shaper with a UI language, set back to none afterwards. */
    struct UiLanguage
    {
        explicit UiLanguage (const juce::String& code)   { TextShaper::getInstance().setUiLanguage (code); }
        ~UiLanguage()                                    { TextShaper::getInstance().setUiLanguage ({}); }
    };

    TextShaper::Line shape (const juce::String& text)
    {
        return TextShaper::getInstance().shape (text, latinFamily, "Regular");
    }

    /** The 13 texts a language shows: the values of its translation text. */
    juce::StringArray shownTexts (const juce::String& code)
    {
        juce::LocalisedStrings strings (getTranslationText (code).replace ("NUVOMAPRODUCT", "Nuvoma2"), false);
        return strings.getMappings().getAllValues();
    }

    juce::String hex (juce::juce_wchar c)   { return "U+" + juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4); }

    //==============================================================================
    struct LanguageFonts
    {
        const char* code;
        const char* letterFamily;   // the font of the language's own letters
    };

    const LanguageFonts languageFonts[] {
        { "en", "Verdana" }, { "pl", "Verdana" }, { "de", "Verdana" }, { "es", "Verdana" }, { "fr", "Verdana" },
        { "it", "Verdana" }, { "pt", "Verdana" }, { "id", "Verdana" },
        { "ja", "Yu Gothic UI" }, { "ko", "Malgun Gothic" },
        { "zh-Hans", "Microsoft YaHei UI" }, { "zh-Hant", "Microsoft JhengHei UI" },
        { "hi", "Nirmala UI" }, { "ar", "Segoe UI" },
        { "ru", "Verdana" }, { "uk", "Verdana" }, { "tr", "Verdana" }, { "cs", "Verdana" }, { "sk", "Verdana" },
        { "nl", "Verdana" }, { "ro", "Verdana" }, { "hu", "Verdana" }, { "sv", "Verdana" },
        { "th", "Leelawadee UI" }, { "vi", "Verdana" },
    };

    class TextPathInLanguage : public testing::TestWithParam<LanguageFonts> {};
}

TEST (TextPath, TheTableCoversTheTwentyFiveLanguages)
{
    juce::StringArray codes;

    for (auto& l : languageFonts)
        codes.add (l.code);

    EXPECT_EQ (codes, getLanguageCodes());
}

TEST_P (TextPathInLanguage, EveryCharacterOfItsTextsHasAGlyphInTheFontItIsGiven)
{
    const auto& language = GetParam();
    UiLanguage ui (language.code);
    auto& shaper = TextShaper::getInstance();

    auto texts = shownTexts (language.code);
    ASSERT_EQ (texts.size(), 13);

    int ownLetters = 0;

    for (auto& text : texts)
    {
        auto line = shape (text);
        ASSERT_EQ (line.characters.size(), (size_t) text.length());

        for (size_t i = 0; i < line.characters.size(); ++i)
        {
            auto c = line.characters[i];
            auto face = line.faceOfCharacter[i];
            auto family = shaper.getFaceFamily (face);

            // Through the picked font's own character map.
            EXPECT_GE (face, 0) << hex (c) << " in \"" << text << "\" has no font";
            EXPECT_NE (shaper.getNominalGlyph (face, c), 0u) << hex (c) << " in \"" << text << "\", " << family;
            EXPECT_TRUE (family == latinFamily || shaper.getFallbackFamilies (c).contains (family))
                << hex (c) << " in " << family;

            if (c > 0x2ff && juce::CharacterFunctions::isLetter (c) && (c < 0x370 || c > 0x52f))
            {
                // The language's own letters, in the script's Windows font.
                ++ownLetters;
                EXPECT_EQ (family, juce::String (language.letterFamily)) << hex (c) << " in \"" << text << "\"";
            }
        }

        // No glyph is the font's missing glyph.
        for (auto& glyph : line.glyphs)
            EXPECT_NE (glyph.glyph, 0u) << "missing glyph in \"" << text << "\" at cluster " << glyph.cluster;
    }

    if (juce::String (language.letterFamily) != latinFamily)
    {
        EXPECT_GT (ownLetters, 20);
    }
}

INSTANTIATE_TEST_SUITE_P (Languages, TextPathInLanguage, testing::ValuesIn (languageFonts),
                          [] (const auto& info) { return juce::String (info.param.code).replace ("-", "").toStdString(); });

//==============================================================================
namespace
{
    /** The glyphs of one face, as the face maps characters. */
    juce::uint32 nominal (const TextShaper::Glyph& of, juce::juce_wchar c)
    {
        return TextShaper::getInstance().getNominalGlyph (of.face, c);
    }

    juce::Rectangle<float> inkOf (const TextShaper::Glyph& glyph)
    {
        juce::Path path;
        TextShaper::getInstance().addGlyphOutline (glyph, latinFamily, "Regular", path);
        return path.getBounds();
    }

    std::vector<TextShaper::Glyph> glyphsOfCluster (const TextShaper::Line& line, int cluster)
    {
        std::vector<TextShaper::Glyph> found;

        for (auto& g : line.glyphs)
            if (g.cluster == cluster)
                found.push_back (g);

        return found;
    }

    bool leftToRight (const TextShaper::Line& line)
    {
        for (size_t i = 1; i < line.glyphs.size(); ++i)
            if (line.glyphs[i].x + 1.0e-4f < line.glyphs[i - 1].x)
                return false;

        return true;
    }
}

TEST (TextPath, ArabicIsJoinedAndRunsRightToLeft)
{
    UiLanguage ui ("ar");
    // "لم يتم": lam meem, space, yeh teh meem.
    auto line = shape (utf8 ("\xd9\x84\xd9\x85 \xd9\x8a\xd8\xaa\xd9\x85"));
    ASSERT_EQ (line.glyphs.size(), 6u);
    EXPECT_TRUE (leftToRight (line));
    EXPECT_EQ (TextShaper::getInstance().getFaceFamily (line.glyphs[0].face), "Segoe UI");

    // From the left: meem final, teh medial, yeh initial, the space, meem
    // final, lam initial; each the glyph the font maps its presentation form to.
    const int clusters[] { 5, 4, 3, 2, 1, 0 };
    const juce::juce_wchar forms[] { 0xfee2, 0xfe98, 0xfef3, 0, 0xfee2, 0xfedf };

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (line.glyphs[i].cluster, clusters[i]) << i;

        if (forms[i] != 0)
        {
            EXPECT_EQ (line.glyphs[i].glyph, nominal (line.glyphs[i], forms[i])) << hex (forms[i]);
        }
    }

    EXPECT_EQ (line.levels, (std::vector<juce::uint8> (6, 1)));
}

TEST (TextPath, LatinInsideArabicKeepsItsOwnOrder)
{
    UiLanguage ui ("ar");
    auto text = utf8 ("\xd9\x84\xd9\x85 \xd9\x8a\xd8\xaa\xd9\x85 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xab\xd9\x88\xd8\xb1 "
                      "\xd8\xb9\xd9\x84\xd9\x89 Nuvoma2 VST3. \xd8\xa3\xd8\xb9\xd8\xaf \xd8\xaa\xd8\xab\xd8\xa8\xd9\x8a\xd8\xaa Nuvoma2.");
    auto line = shape (text);
    ASSERT_TRUE (leftToRight (line));

    auto xOf = [&] (int cluster)
    {
        auto glyphs = glyphsOfCluster (line, cluster);
        return glyphs.empty() ? -1.0f : glyphs.front().x;
    };

    const auto latinStart = text.indexOf ("Nuvoma2 VST3");
    ASSERT_GT (latinStart, 0);

    // "Nuvoma2 VST3" from left to right ...
    for (int i = 1; i < 12; ++i)
        EXPECT_GT (xOf (latinStart + i), xOf (latinStart + i - 1)) << i;

    // ... to the left of the Arabic before it, whose first letter is rightmost.
    EXPECT_LT (xOf (latinStart + 11), xOf (latinStart - 2));
    EXPECT_EQ (line.glyphs.back().cluster, 0);

    // The second "Nuvoma2" comes after "أعد تثبيت" in reading order: further left.
    const auto second = text.lastIndexOf ("Nuvoma2");
    EXPECT_LT (xOf (second + 6), xOf (latinStart));
    EXPECT_EQ (line.glyphs.front().cluster, text.length() - 1);   // the final full stop, leftmost
}

TEST (TextPath, HindiVowelSignIStandsBeforeItsConsonant)
{
    UiLanguage ui ("hi");
    // "डिवाइस": dda, vowel sign i, va, aa, i, sa.
    auto line = shape (utf8 ("\xe0\xa4\xa1\xe0\xa4\xbf\xe0\xa4\xb5\xe0\xa4\xbe\xe0\xa4\x87\xe0\xa4\xb8"));
    ASSERT_TRUE (leftToRight (line));
    ASSERT_FALSE (line.glyphs.empty());
    EXPECT_EQ (TextShaper::getInstance().getFaceFamily (line.glyphs[0].face), "Nirmala UI");

    auto first = glyphsOfCluster (line, 0);
    ASSERT_EQ (first.size(), 2u);

    // The vowel sign's glyph comes first, then the consonant's.
    EXPECT_NE (first[0].glyph, nominal (first[0], 0x0921));
    EXPECT_EQ (first[1].glyph, nominal (first[1], 0x0921));
    EXPECT_LT (first[0].x, first[1].x);
    EXPECT_EQ (line.glyphs[0].glyph, first[0].glyph);
}

TEST (TextPath, HindiConjunctsTakeNoVisibleVirama)
{
    UiLanguage ui ("hi");
    // "क्ष" (ka, virama, ssa) in "परीक्षण", and "न्न" in "उन्नत".
    for (auto* text : { "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7", "\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa8" })
    {
        auto line = shape (utf8 (text));
        ASSERT_FALSE (line.glyphs.empty());
        EXPECT_LT (line.glyphs.size(), 3u) << text;

        for (auto& glyph : line.glyphs)
        {
            EXPECT_NE (glyph.glyph, nominal (glyph, 0x094d)) << text;
            EXPECT_NE (glyph.glyph, nominal (glyph, 0x0915)) << text;
        }
    }
}

TEST (TextPath, ThaiMarksStackAboveTheirBase)
{
    UiLanguage ui ("th");
    // "ตั้ง": to tao with mai han-akat and mai tho above it, then ngo ngu.
    auto line = shape (utf8 ("\xe0\xb8\x95\xe0\xb8\xb1\xe0\xb9\x89\xe0\xb8\x87"));

    std::vector<TextShaper::Glyph> base, marks;

    for (auto& glyph : line.glyphs)
    {
        if (glyph.cluster != 0)
            continue;

        (glyph.glyph == nominal (glyph, 0x0e15) ? base : marks).push_back (glyph);
    }

    ASSERT_EQ (base.size(), 1u);
    ASSERT_EQ (marks.size(), 2u);
    EXPECT_EQ (TextShaper::getInstance().getFaceFamily (base[0].face), "Leelawadee UI");

    auto baseInk = inkOf (base[0]);
    std::sort (marks.begin(), marks.end(), [] (auto& a, auto& b) { return inkOf (a).getY() > inkOf (b).getY(); });
    auto lower = inkOf (marks[0]), upper = inkOf (marks[1]);

    // Both marks over the base, the tone mark on top of the vowel mark.
    for (auto ink : { lower, upper })
    {
        EXPECT_LE (ink.getBottom(), baseInk.getY() + 0.01f);
        EXPECT_GT (juce::jmin (ink.getRight(), baseInk.getRight()) - juce::jmax (ink.getX(), baseInk.getX()), 0.0f);
    }

    EXPECT_LE (upper.getBottom(), lower.getY() + 0.01f);
    EXPECT_EQ (marks[0].glyph, nominal (marks[0], 0x0e31));
    EXPECT_GT (base[0].advance, 0.0f);
}

//==============================================================================
TEST (TextPath, TheToolkitGetsOneSlotPerCharacterAndTheShapedWidth)
{
    UiLanguage ui ("hi");
    HostLookAndFeel lookAndFeel ("hi");
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();

    // "डिवाइस" at 20 pixels: six characters, the width of the shaped line.
    auto text = utf8 ("\xe0\xa4\xa1\xe0\xa4\xbf\xe0\xa4\xb5\xe0\xa4\xbe\xe0\xa4\x87\xe0\xa4\xb8");
    juce::Font font (20.0f);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);

    EXPECT_EQ (glyphs.size(), 6);
    EXPECT_EQ (offsets.size(), 7);
    EXPECT_NEAR (offsets.getLast(), shape (text).width * 20.0f, 0.01f);
    EXPECT_NEAR (font.getStringWidthFloat (text), offsets.getLast(), 0.01f);
    EXPECT_EQ (font.getTypefacePtr()->getName(), "Verdana");

    // Drawn through the toolkit, the line has ink across its width.
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, 10, 28);
    }

    int left = 200, right = -1;

    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 64)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

    EXPECT_LT (left, 14);
    EXPECT_GT (right, 10 + (int) offsets.getLast() - 6);

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

TEST (TextPath, AFamilyTheSystemLacksIsNotTakenForAnother)
{
    auto& shaper = TextShaper::getInstance();

    for (auto* family : { "Verdana", "Segoe UI", "Yu Gothic UI", "Microsoft YaHei UI", "Microsoft JhengHei UI",
                          "Malgun Gothic", "Leelawadee UI", "Nirmala UI" })
        EXPECT_TRUE (shaper.isFamilyInstalled (family)) << family;

    EXPECT_FALSE (shaper.isFamilyInstalled ("Bitstream Vera Sans"));
    EXPECT_FALSE (shaper.isFamilyInstalled ("No Such Family Anywhere"));

    // Text asked for in a missing family still gets its glyphs from the chain.
    auto line = TextShaper::getInstance().shape ("Test", "No Such Family Anywhere", "Regular");
    ASSERT_EQ (line.faceOfCharacter.size(), 4u);
    EXPECT_EQ (shaper.getFaceFamily (line.faceOfCharacter[0]), "Segoe UI");
}

//==============================================================================
// A device with a Japanese name, as a Japanese Windows names its outputs: an
// output type of this test's own, since Wine lists no audio device.
namespace
{
    class SilentOutput final : public juce::AudioIODevice
    {
    public:
        explicit SilentOutput (const juce::String& name) : AudioIODevice (name, "Named outputs") {}

        juce::StringArray getOutputChannelNames() override      { return { "1", "2" }; }
        juce::StringArray getInputChannelNames() override       { return {}; }
        juce::Array<double> getAvailableSampleRates() override  { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override     { return { 512 }; }
        int getDefaultBufferSize() override                     { return 512; }

        juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
        {
            activeOutputs = outputs;
            opened = true;
            return {};
        }

        void close() override                                   { opened = false; }
        bool isOpen() override                                  { return opened; }

        void start (juce::AudioIODeviceCallback* newCallback) override
        {
            callback = newCallback;

            if (callback != nullptr)
                callback->audioDeviceAboutToStart (this);
        }

        void stop() override
        {
            if (callback != nullptr)
                callback->audioDeviceStopped();

            callback = nullptr;
        }

        bool isPlaying() override                               { return callback != nullptr; }
        juce::String getLastError() override                    { return {}; }
        int getCurrentBufferSizeSamples() override              { return 512; }
        double getCurrentSampleRate() override                  { return 48000.0; }
        int getCurrentBitDepth() override                       { return 16; }
        juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override  { return {}; }
        int getOutputLatencyInSamples() override                { return 0; }
        int getInputLatencyInSamples() override                 { return 0; }

    private:
        juce::BigInteger activeOutputs;
        bool opened = false;
        juce::AudioIODeviceCallback* callback = nullptr;
    };

    class NamedOutputs final : public juce::AudioIODeviceType
    {
    public:
        explicit NamedOutputs (juce::StringArray outputNames) : AudioIODeviceType ("Named outputs"), names (outputNames) {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool wantInputNames) const override   { return wantInputNames ? juce::StringArray() : names; }
        int getDefaultDeviceIndex (bool) const override                        { return 0; }
        bool hasSeparateInputsAndOutputs() const override                      { return true; }

        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
        {
            return device != nullptr && ! asInput ? names.indexOf (device->getName()) : -1;
        }

        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
        {
            return names.contains (outputName) ? new SilentOutput (outputName) : nullptr;
        }

    private:
        juce::StringArray names;
    };

    /** The horizontal extent of the bright pixels (text on the dark look) of an image. */
    int brightInkWidth (const juce::Image& image)
    {
        int left = -1, right = -1;

        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                {
                    if (left < 0)
                        left = x;

                    right = x;
                    break;
                }

        return left < 0 ? 0 : right - left + 1;
    }

    template <typename ComponentType>
    void collectAll (juce::Component& parent, std::vector<ComponentType*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* c = dynamic_cast<ComponentType*> (child))
                found.push_back (c);

            collectAll (*child, found);
        }
    }
}

TEST (TextPath, AJapaneseOutputNameShowsInTheComboBoxAndInItsMenu)
{
    const auto speakers = utf8 ("\xe3\x82\xb9\xe3\x83\x94\xe3\x83\xbc\xe3\x82\xab\xe3\x83\xbc (Realtek(R) Audio)");
    const auto headphones = utf8 ("\xe3\x83\x98\xe3\x83\x83\xe3\x83\x89\xe3\x83\x9b\xe3\x83\xb3 "
                                  "(USB \xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xaa)");

    HostLookAndFeel lookAndFeel ("ja");
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (translationsForLocale ("ja-JP"), false));

    {
        juce::AudioDeviceManager devices;
        devices.addAudioDeviceType (std::make_unique<NamedOutputs> (juce::StringArray { speakers, headphones }));
        ASSERT_EQ (devices.initialise (0, 2, nullptr, true), juce::String());
        ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);

        juce::Component::SafePointer<juce::DialogWindow> dialog (launchAudioSettingsDialog (devices, 120.0, [] (double) {}, nullptr));
        ASSERT_NE (dialog.getComponent(), nullptr);
        test::pumpMessages (100);

        std::vector<juce::ComboBox*> boxes;
        collectAll (*dialog, boxes);
        auto found = std::find_if (boxes.begin(), boxes.end(), [&] (auto* b) { return b->getText() == speakers; });
        ASSERT_NE (found, boxes.end());
        auto& box = **found;

        // The box: the whole name drawn in its label's font.
        std::vector<juce::Label*> labels;
        collectAll (box, labels);
        ASSERT_EQ (labels.size(), 1u);
        auto boxImage = dialog->createComponentSnapshot (dialog->getLocalArea (&box, box.getLocalBounds()));
        std::wcout << L"screenshot: " << test::saveScreenshot (boxImage, L"device-combo-box-ja") << std::endl;
        auto textImage = dialog->createComponentSnapshot (dialog->getLocalArea (labels[0], labels[0]->getLocalBounds()));
        auto boxTextWidth = labels[0]->getFont().getStringWidthFloat (speakers);
        EXPECT_GE (brightInkWidth (textImage), (int) (boxTextWidth * 0.9f));
        EXPECT_LE (brightInkWidth (textImage), (int) (boxTextWidth + 3.0f));

        // Its menu: every device as an item, each drawn as the menu window
        // draws it (the look-and-feel's item at its ideal size), the name whole.
        auto menuFont = lookAndFeel.getPopupMenuFont();
        std::vector<juce::Image> items;
        juce::StringArray itemTexts;

        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        {
            auto& item = it.getItem();
            int w = 0, h = 0;
            lookAndFeel.getIdealPopupMenuItemSize (item.text, item.isSeparator, -1, w, h);
            juce::Image image (juce::Image::RGB, juce::jmax (w + 40, box.getWidth()), juce::jmax (h, 1), true);
            juce::Graphics g (image);
            g.fillAll (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId));
            lookAndFeel.drawPopupMenuItem (g, image.getBounds(), item.isSeparator, item.isEnabled, false, item.isTicked,
                                           false, item.text, item.shortcutKeyDescription, nullptr, nullptr);
            items.push_back (image);
            itemTexts.add (item.text);
        }

        ASSERT_TRUE (itemTexts.contains (speakers) && itemTexts.contains (headphones)) << itemTexts.joinIntoString (" | ");

        int menuHeight = 0, menuWidth = 0;

        for (auto& image : items)
        {
            menuHeight += image.getHeight();
            menuWidth = juce::jmax (menuWidth, image.getWidth());
        }

        juce::Image menuImage (juce::Image::RGB, menuWidth, menuHeight, true);
        {
            juce::Graphics g (menuImage);
            g.fillAll (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId));
            int y = 0;

            for (auto& image : items)
            {
                g.drawImageAt (image, 0, y);
                y += image.getHeight();
            }
        }

        std::wcout << L"screenshot: " << test::saveScreenshot (menuImage, L"device-menu-ja") << std::endl;

        for (auto* name : { &speakers, &headphones })
        {
            // The item's font: the menu's, no taller than the item allows.
            auto& image = items[(size_t) itemTexts.indexOf (*name)];
            auto font = menuFont;

            if (font.getHeight() > (float) image.getHeight() / 1.3f)
                font.setHeight ((float) image.getHeight() / 1.3f);

            EXPECT_GE (brightInkWidth (image), (int) (font.getStringWidthFloat (*name) * 0.9f)) << *name;
        }

        delete dialog.getComponent();
    }

    juce::LocalisedStrings::setCurrentMappings (nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
