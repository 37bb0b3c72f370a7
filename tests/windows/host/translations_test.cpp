// The user-interface languages: the locale rule, the 25 built-in translation
// texts (format, keys, every value, the placeholder), and the
// texts that the toolkit then shows translated, in process.

#include "MainComponentAccess.h"
#include "MainWindow.h"
#include "Translations.h"
#include "WindowSupport.h"

#include <gtest/gtest.h>

using Access = MainComponentAccess;

namespace
{
    // Decodes a literal as UTF-8. The tables below hold accented, Asian, Arabic and Cyrillic text,
    // and the plain juce::String constructor for char pointers accepts ASCII only, so table values
    // must pass through here before they are compared. This relies on the compiler storing the
    // literals as UTF-8.
    juce::String utf8 (const char* text)    { return juce::String::fromUTF8 (text); }

    // The English source texts, in the order in which each translation text must list them. The
    // position ties a key to its value in every Language entry, so a new or moved key needs the
    // same change in all the value lists and in the fixed counts of 13 and 12 in the tests. Only
    // the last key holds the placeholder.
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

    /** A language's code and the values of the thirteen keys, as its text
        gives them (the placeholder included). */
    struct Language
    {
        // Compared exactly, including case, both with the code list and as the argument of
        // getTranslationText.
        const char* code;
        // values[i] translates keys[i]. A list with too few entries still compiles and leaves null
        // pointers at its end, while one with too many is rejected by the compiler.
        const char* values[13];

        // The last value is the only one with the placeholder, so the tests that replace the
        // product name treat it apart from the first twelve.
        const char* notFound() const    { return values[12]; }
    };

    // The order of the entries is itself tested: it must equal the order of getLanguageCodes(),
    // with English first. In every entry the last value names the placeholder exactly twice, and
    // the length check in the toolkit test depends on that.
    const Language languages[] {
        { "en", {   // English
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
        } },
        { "pl", {   // Polish
            "Typ urządzenia audio:",
            "Urządzenie:",
            "Wyjście:",
            "Aktywne wejścia MIDI:",
            "Częstotliwość próbkowania:",
            "Rozmiar bufora audio:",
            "Test",
            "brak",
            "Brak dostępnych wejść MIDI",
            "Pokaż ustawienia zaawansowane...",
            "Panel sterowania",
            "Nie można otworzyć urządzenia audio.",
            "Nie znaleziono wtyczki VST3 NUVOMAPRODUCT. Zainstaluj ponownie NUVOMAPRODUCT.",
        } },
        { "de", {   // German
            "Audiogerätetyp:",
            "Gerät:",
            "Ausgang:",
            "Aktive MIDI-Eingänge:",
            "Abtastrate:",
            "Audiopuffergröße:",
            "Test",
            "keines",
            "Keine MIDI-Eingänge verfügbar",
            "Erweiterte Einstellungen anzeigen...",
            "Systemsteuerung",
            "Das Audiogerät konnte nicht geöffnet werden.",
            "NUVOMAPRODUCT VST3 wurde nicht gefunden. Installiere NUVOMAPRODUCT erneut.",
        } },
        { "es", {   // Spanish
            "Tipo de dispositivo de audio:",
            "Dispositivo:",
            "Salida:",
            "Entradas MIDI activas:",
            "Frecuencia de muestreo:",
            "Tamaño del búfer de audio:",
            "Probar",
            "ninguno",
            "No hay entradas MIDI disponibles",
            "Mostrar configuración avanzada...",
            "Panel de control",
            "No se pudo abrir el dispositivo de audio.",
            "No se encontró NUVOMAPRODUCT VST3. Vuelve a instalar NUVOMAPRODUCT.",
        } },
        { "fr", {   // French
            "Type de périphérique audio :",
            "Périphérique :",
            "Sortie :",
            "Entrées MIDI actives :",
            "Fréquence d'échantillonnage :",
            "Taille de la mémoire tampon audio :",
            "Tester",
            "aucun",
            "Aucune entrée MIDI disponible",
            "Afficher les paramètres avancés...",
            "Panneau de configuration",
            "Impossible d'ouvrir le périphérique audio.",
            "NUVOMAPRODUCT VST3 est introuvable. Réinstallez NUVOMAPRODUCT.",
        } },
        { "it", {   // Italian
            "Tipo di dispositivo audio:",
            "Dispositivo:",
            "Uscita:",
            "Ingressi MIDI attivi:",
            "Frequenza di campionamento:",
            "Dimensione del buffer audio:",
            "Prova",
            "nessuno",
            "Nessun ingresso MIDI disponibile",
            "Mostra impostazioni avanzate...",
            "Pannello di controllo",
            "Impossibile aprire il dispositivo audio.",
            "NUVOMAPRODUCT VST3 non trovato. Reinstalla NUVOMAPRODUCT.",
        } },
        { "pt", {   // Portuguese
            "Tipo de dispositivo de áudio:",
            "Dispositivo:",
            "Saída:",
            "Entradas MIDI ativas:",
            "Taxa de amostragem:",
            "Tamanho do buffer de áudio:",
            "Testar",
            "nenhum",
            "Nenhuma entrada MIDI disponível",
            "Mostrar configurações avançadas...",
            "Painel de Controle",
            "Não foi possível abrir o dispositivo de áudio.",
            "NUVOMAPRODUCT VST3 não foi encontrado. Reinstale o NUVOMAPRODUCT.",
        } },
        { "id", {   // Indonesian
            "Jenis perangkat audio:",
            "Perangkat:",
            "Output:",
            "Input MIDI aktif:",
            "Laju sampel:",
            "Ukuran buffer audio:",
            "Uji",
            "tidak ada",
            "Tidak ada input MIDI yang tersedia",
            "Tampilkan pengaturan lanjutan...",
            "Panel Kontrol",
            "Perangkat audio tidak dapat dibuka.",
            "NUVOMAPRODUCT VST3 tidak ditemukan. Instal ulang NUVOMAPRODUCT.",
        } },
        { "ja", {   // Japanese
            "オーディオデバイスの種類:",
            "デバイス:",
            "出力:",
            "有効なMIDI入力:",
            "サンプルレート:",
            "オーディオバッファーサイズ:",
            "テスト",
            "なし",
            "利用できるMIDI入力がありません",
            "詳細設定を表示...",
            "コントロール パネル",
            "オーディオデバイスを開けませんでした。",
            "NUVOMAPRODUCT VST3が見つかりません。NUVOMAPRODUCTを再インストールしてください。",
        } },
        { "ko", {   // Korean
            "오디오 장치 유형:",
            "장치:",
            "출력:",
            "활성 MIDI 입력:",
            "샘플 속도:",
            "오디오 버퍼 크기:",
            "테스트",
            "없음",
            "사용 가능한 MIDI 입력이 없습니다",
            "고급 설정 표시...",
            "제어판",
            "오디오 장치를 열 수 없습니다.",
            "NUVOMAPRODUCT VST3를 찾을 수 없습니다. NUVOMAPRODUCT를 다시 설치하세요.",
        } },
        { "zh-Hans", {   // Chinese, simplified
            "音频设备类型：",
            "设备：",
            "输出：",
            "启用的MIDI输入：",
            "采样率：",
            "音频缓冲区大小：",
            "测试",
            "无",
            "没有可用的MIDI输入",
            "显示高级设置...",
            "控制面板",
            "无法打开音频设备。",
            "未找到NUVOMAPRODUCT VST3。请重新安装NUVOMAPRODUCT。",
        } },
        { "zh-Hant", {   // Chinese, traditional
            "音訊裝置類型：",
            "裝置：",
            "輸出：",
            "啟用的MIDI輸入：",
            "取樣率：",
            "音訊緩衝區大小：",
            "測試",
            "無",
            "沒有可用的MIDI輸入",
            "顯示進階設定...",
            "控制台",
            "無法開啟音訊裝置。",
            "找不到NUVOMAPRODUCT VST3。請重新安裝NUVOMAPRODUCT。",
        } },
        { "hi", {   // Hindi
            "ऑडियो डिवाइस का प्रकार:",
            "डिवाइस:",
            "आउटपुट:",
            "सक्रिय MIDI इनपुट:",
            "नमूना दर:",
            "ऑडियो बफ़र का आकार:",
            "परीक्षण",
            "कोई नहीं",
            "कोई MIDI इनपुट उपलब्ध नहीं है",
            "उन्नत सेटिंग्स दिखाएँ...",
            "नियंत्रण कक्ष",
            "ऑडियो डिवाइस नहीं खोला जा सका।",
            "NUVOMAPRODUCT VST3 नहीं मिला। NUVOMAPRODUCT फिर से इंस्टॉल करें।",
        } },
        { "ar", {   // Arabic
            "نوع جهاز الصوت:",
            "الجهاز:",
            "الإخراج:",
            "مدخلات MIDI النشطة:",
            "معدل العينة:",
            "حجم المخزن المؤقت للصوت:",
            "اختبار",
            "لا شيء",
            "لا توجد مدخلات MIDI متاحة",
            "إظهار الإعدادات المتقدمة...",
            "لوحة التحكم",
            "تعذّر فتح جهاز الصوت.",
            "لم يتم العثور على NUVOMAPRODUCT VST3. أعد تثبيت NUVOMAPRODUCT.",
        } },
        { "ru", {   // Russian
            "Тип аудиоустройства:",
            "Устройство:",
            "Выход:",
            "Активные MIDI-входы:",
            "Частота дискретизации:",
            "Размер аудиобуфера:",
            "Проверка",
            "нет",
            "Нет доступных MIDI-входов",
            "Показать дополнительные параметры...",
            "Панель управления",
            "Не удалось открыть аудиоустройство.",
            "NUVOMAPRODUCT VST3 не найден. Переустановите NUVOMAPRODUCT.",
        } },
        { "uk", {   // Ukrainian
            "Тип аудіопристрою:",
            "Пристрій:",
            "Вихід:",
            "Активні MIDI-входи:",
            "Частота дискретизації:",
            "Розмір аудіобуфера:",
            "Перевірка",
            "немає",
            "Немає доступних MIDI-входів",
            "Показати додаткові параметри...",
            "Панель керування",
            "Не вдалося відкрити аудіопристрій.",
            "NUVOMAPRODUCT VST3 не знайдено. Перевстановіть NUVOMAPRODUCT.",
        } },
        { "tr", {   // Turkish
            "Ses aygıtı türü:",
            "Aygıt:",
            "Çıkış:",
            "Etkin MIDI girişleri:",
            "Örnekleme hızı:",
            "Ses arabelleği boyutu:",
            "Test Et",
            "yok",
            "Kullanılabilir MIDI girişi yok",
            "Gelişmiş ayarları göster...",
            "Denetim Masası",
            "Ses aygıtı açılamadı.",
            "NUVOMAPRODUCT VST3 bulunamadı. NUVOMAPRODUCT uygulamasını yeniden yükleyin.",
        } },
        { "cs", {   // Czech
            "Typ zvukového zařízení:",
            "Zařízení:",
            "Výstup:",
            "Aktivní vstupy MIDI:",
            "Vzorkovací frekvence:",
            "Velikost zvukové vyrovnávací paměti:",
            "Test",
            "žádné",
            "Nejsou k dispozici žádné vstupy MIDI",
            "Zobrazit pokročilá nastavení...",
            "Ovládací panely",
            "Zvukové zařízení se nepodařilo otevřít.",
            "NUVOMAPRODUCT VST3 nebyl nalezen. Nainstalujte NUVOMAPRODUCT znovu.",
        } },
        { "sk", {   // Slovak
            "Typ zvukového zariadenia:",
            "Zariadenie:",
            "Výstup:",
            "Aktívne vstupy MIDI:",
            "Vzorkovacia frekvencia:",
            "Veľkosť zvukovej vyrovnávacej pamäte:",
            "Test",
            "žiadne",
            "Nie sú k dispozícii žiadne vstupy MIDI",
            "Zobraziť rozšírené nastavenia...",
            "Ovládací panel",
            "Zvukové zariadenie sa nepodarilo otvoriť.",
            "NUVOMAPRODUCT VST3 sa nenašiel. Znova nainštalujte NUVOMAPRODUCT.",
        } },
        { "nl", {   // Dutch
            "Type audioapparaat:",
            "Apparaat:",
            "Uitvoer:",
            "Actieve MIDI-ingangen:",
            "Samplefrequentie:",
            "Grootte van audiobuffer:",
            "Testen",
            "geen",
            "Geen MIDI-ingangen beschikbaar",
            "Geavanceerde instellingen weergeven...",
            "Configuratiescherm",
            "Kan het audioapparaat niet openen.",
            "NUVOMAPRODUCT VST3 is niet gevonden. Installeer NUVOMAPRODUCT opnieuw.",
        } },
        { "ro", {   // Romanian
            "Tip dispozitiv audio:",
            "Dispozitiv:",
            "Ieșire:",
            "Intrări MIDI active:",
            "Rată de eșantionare:",
            "Dimensiune buffer audio:",
            "Testare",
            "niciunul",
            "Nu există intrări MIDI disponibile",
            "Afișare setări avansate...",
            "Panou de control",
            "Dispozitivul audio nu a putut fi deschis.",
            "NUVOMAPRODUCT VST3 nu a fost găsit. Reinstalează NUVOMAPRODUCT.",
        } },
        { "hu", {   // Hungarian
            "Hangeszköz típusa:",
            "Eszköz:",
            "Kimenet:",
            "Aktív MIDI-bemenetek:",
            "Mintavételi frekvencia:",
            "Hangpuffer mérete:",
            "Teszt",
            "nincs",
            "Nincs elérhető MIDI-bemenet",
            "Speciális beállítások megjelenítése...",
            "Vezérlőpult",
            "A hangeszköz nem nyitható meg.",
            "A NUVOMAPRODUCT VST3 nem található. Telepítsd újra a NUVOMAPRODUCT alkalmazást.",
        } },
        { "sv", {   // Swedish
            "Typ av ljudenhet:",
            "Enhet:",
            "Utgång:",
            "Aktiva MIDI-ingångar:",
            "Samplingsfrekvens:",
            "Ljudbuffertstorlek:",
            "Testa",
            "ingen",
            "Inga MIDI-ingångar tillgängliga",
            "Visa avancerade inställningar...",
            "Kontrollpanelen",
            "Det gick inte att öppna ljudenheten.",
            "NUVOMAPRODUCT VST3 hittades inte. Installera om NUVOMAPRODUCT.",
        } },
        { "th", {   // Thai
            "ประเภทอุปกรณ์เสียง:",
            "อุปกรณ์:",
            "เอาต์พุต:",
            "อินพุต MIDI ที่ใช้งานอยู่:",
            "อัตราการสุ่มตัวอย่าง:",
            "ขนาดบัฟเฟอร์เสียง:",
            "ทดสอบ",
            "ไม่มี",
            "ไม่มีอินพุต MIDI ที่ใช้ได้",
            "แสดงการตั้งค่าขั้นสูง...",
            "แผงควบคุม",
            "ไม่สามารถเปิดอุปกรณ์เสียงได้",
            "ไม่พบ NUVOMAPRODUCT VST3 โปรดติดตั้ง NUVOMAPRODUCT ใหม่",
        } },
        { "vi", {   // Vietnamese
            "Loại thiết bị âm thanh:",
            "Thiết bị:",
            "Đầu ra:",
            "Đầu vào MIDI đang hoạt động:",
            "Tốc độ lấy mẫu:",
            "Kích thước bộ đệm âm thanh:",
            "Kiểm tra",
            "không có",
            "Không có đầu vào MIDI nào khả dụng",
            "Hiển thị cài đặt nâng cao...",
            "Pa-nen Điều khiển",
            "Không thể mở thiết bị âm thanh.",
            "Không tìm thấy NUVOMAPRODUCT VST3. Hãy cài đặt lại NUVOMAPRODUCT.",
        } },
    };

    /** One line of a text, split into its key and value; empty when the line is not exactly `"key" = "value"`. */
    std::optional<std::pair<juce::String, juce::String>> splitLine (const juce::String& line)
    {
        // Finds the closing quote of the key together with the equals sign and the opening quote
        // of the value. In "Test" = "none" the match is at index 5, just after the four letters of
        // the key.
        auto separator = line.indexOf ("\" = \"");

        // indexOf gives -1 when the separator is missing. A match at 0 would mean that the line's
        // first quote is already part of the separator, leaving no opening quote for a key.
        if (! line.startsWithChar ('"') || ! line.endsWithChar ('"') || separator < 1)
            return std::nullopt;

        // Starts at 1 to skip the opening quote. With the separator at 5, the range 1 to 5 gives
        // Test.
        auto key = line.substring (1, separator);
        // The separator is five characters long, so the value begins five further on, and the
        // line's last quote is cut off. In "Test" = "none", which has 15 characters, the range 10
        // to 14 gives none.
        auto value = line.substring (separator + 5, line.length() - 1);

        // A further quote inside either part means that the line holds more than one pair. The
        // test for an empty value also catches a line that stops right after the separator, where
        // the separator's own last quote passed as the closing one: the range then runs backwards
        // and substring returns an empty string.
        if (key.containsChar ('"') || value.containsChar ('"') || value.isEmpty())
            return std::nullopt;

        return std::make_pair (key, value);
    }

    // Builds the text a user should see from a table value, by putting the product name in every
    // place where the placeholder stands. The German value becomes "Nuvoma2 VST3 wurde nicht
    // gefunden. Installiere Nuvoma2 erneut."
    juce::String withProductName (const char* text)
    {
        return utf8 (text).replace ("NUVOMAPRODUCT", "Nuvoma2");
    }
}

//==============================================================================
namespace
{
    // One input of the locale rule and the language code expected for it.
    struct LocaleCase
    {
        const char* localeName;
        const char* code;       // empty: no language
    };

    // Together the rows pin down the rule: case does not matter, the region is ignored except for
    // Chinese, and a language outside the table gives no code. Chinese is simplified by default,
    // as for "zh" and "zh-MO", and becomes traditional with "Hant", "TW" or "HK" in the name.
    // "zh-Hans-HK" shows that the region wins even over an explicit simplified script.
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

// Runs every row of the table and carries on after a failure, so one run shows all the locales
// that a change to the rule affects.
TEST (Translations, TheLocaleRulePicksTheLanguageCodeOrNone)
{
    for (auto& c : localeCases)
        EXPECT_EQ (chooseLanguage (c.localeName), juce::String (c.code)) << "locale \"" << c.localeName << "\"";
}

// Checks the list of codes as a whole, so a missing, additional, misspelt or moved code fails.
TEST (Translations, TheTwentyFiveCodesInTheirOrder)
{
    juce::StringArray expected;

    // The expected list comes from the table, which means that a new language has to be entered
    // there at the same position.
    for (auto& language : languages)
        expected.add (language.code);

    EXPECT_EQ (getLanguageCodes(), expected);
    // The text lookup takes only an exact code and answers anything else with an empty text. "zh"
    // is a valid locale name but not a code, because Chinese has two, and "DE" fails on case
    // alone. A locale name must therefore go through chooseLanguage first.
    EXPECT_TRUE (getTranslationText ("fil").isEmpty());
    EXPECT_TRUE (getTranslationText ("zh").isEmpty());
    EXPECT_TRUE (getTranslationText ("DE").isEmpty());
}

// Checks the raw texts, in which the placeholder has not yet been replaced. The values themselves
// are compared in the next test; here it is the line format, the key order and the punctuation
// that count.
TEST (Translations, EveryTextHasTheThirteenKeysInOrderInTheExactLineFormat)
{
    for (auto& language : languages)
    {
        // All languages share the same assertions, so the code is attached to each failure to tell
        // which one it belongs to.
        SCOPED_TRACE (language.code);
        auto text = getTranslationText (language.code);

        // No header, no carriage returns, no escapes, no final line feed.
        ASSERT_TRUE (text.startsWith ("\"Audio device type:\" = \""));
        EXPECT_FALSE (text.endsWithChar ('\n'));
        EXPECT_FALSE (text.containsChar ('\r'));
        EXPECT_FALSE (text.containsChar ('\\'));

        // The empty third argument switches off quote handling, so the quotes stay in the tokens
        // for splitLine to check and the text is split at line feeds alone.
        auto lines = juce::StringArray::fromTokens (text, "\n", "");
        // A blank line counts as a token of its own and would make this 14. The assertion ends the
        // test at once, because the loop below indexes all thirteen lines.
        ASSERT_EQ (lines.size(), 13);

        for (int i = 0; i < 13; ++i)
        {
            auto mapping = splitLine (lines[i]);
            // Must be an assertion that stops the test, since the following lines dereference the
            // optional.
            ASSERT_TRUE (mapping.has_value()) << lines[i];
            // Comparing by index proves the order as well as the presence of each key.
            EXPECT_EQ (mapping->first, utf8 (keys[i]));

            // Labels keep their colon: full-width in Chinese, after a space in French.
            if (juce::String (keys[i]).endsWithChar (':'))
            {
                // The prefix covers both Chinese codes, zh-Hans and zh-Hant.
                if (juce::String (language.code).startsWith ("zh"))
                    EXPECT_TRUE (mapping->second.endsWith (utf8 ("\xef\xbc\x9a"))) << mapping->second;
                else if (juce::String (language.code) == "fr")
                    EXPECT_TRUE (mapping->second.endsWith (" :")) << mapping->second;
                else
                    EXPECT_TRUE (mapping->second.endsWithChar (':') && ! mapping->second.endsWith (" :")) << mapping->second;
            }
            else
            {
                // The other seven keys are a button text, messages and the like without a colon,
                // and a translation must not add one.
                EXPECT_FALSE (mapping->second.endsWithChar (':')) << mapping->second;
            }
        }

        EXPECT_EQ (splitLine (lines[12])->second, utf8 (language.notFound()));
    }
}

// Compares each value character for character with the table, so a changed translation has to be
// changed in both places. The placeholder is still in the last value here.
TEST (Translations, EveryValueIsAsGiven)
{
    for (auto& language : languages)
    {
        SCOPED_TRACE (language.code);
        auto lines = juce::StringArray::fromTokens (getTranslationText (language.code), "\n", "");
        ASSERT_EQ (lines.size(), 13);

        for (int i = 0; i < 13; ++i)
        {
            auto mapping = splitLine (lines[i]);
            ASSERT_TRUE (mapping.has_value()) << lines[i];
            EXPECT_EQ (mapping->first, utf8 (keys[i]));
            // The key is added to the message because the language trace alone would not tell
            // which of the thirteen values differs.
            EXPECT_EQ (mapping->second, utf8 (language.values[i])) << "key \"" << keys[i] << "\"";
        }
    }
}

// Keeps the English entry from drifting away from the keys: an English user must read the same
// words with the mappings installed as without them.
TEST (Translations, EnglishMapsEveryKeyToItself)
{
    // The index relies on English being the first entry, and the assertion below stops the test if
    // the table is reordered.
    auto& english = languages[0];
    ASSERT_STREQ (english.code, "en");

    for (int i = 0; i < 13; ++i)
        EXPECT_STREQ (english.values[i], keys[i]);
}

// Follows the whole path for each language: from a locale name to the finished text, then through
// the toolkit's own parser and lookup.
TEST (Translations, TheToolkitReadsThirteenMappingsWithTheProductNameInPlace)
{
    // The placeholder is replaced in the key as well as in the value, so the toolkit has to be
    // asked with the product name already in the sentence. Asking with keys[12] would find
    // nothing.
    const auto notFound = juce::String ("Nuvoma2 VST3 could not be found. Reinstall Nuvoma2.");

    for (auto& language : languages)
    {
        SCOPED_TRACE (language.code);

        // Any locale name of the language, with a region.
        auto localeName = juce::String (language.code) == "zh-Hant" ? juce::String ("zh-TW")
                        : juce::String (language.code) == "zh-Hans" ? juce::String ("zh-CN")
                        : juce::String (language.code) + "-XX";
        // For most languages the made-up region "XX" is enough, as in "pt-XX" for pt, because only
        // the part before the hyphen matters. The two Chinese codes need a real region, since that
        // is what selects the script.
        auto text = translationsForLocale (localeName);

        EXPECT_FALSE (text.contains ("NUVOMAPRODUCT"));
        // The placeholder stands twice in the last key and twice in the last value. Each
        // replacement turns 13 characters into 7, so the text must shrink by 4 times 6, or 24
        // characters. Together with the check above, this shows that nothing else in the text was
        // altered.
        EXPECT_EQ (text.length(), getTranslationText (language.code).length()
                                   + 4 * (juce::String ("Nuvoma2").length() - juce::String ("NUVOMAPRODUCT").length()));

        // The second argument is the toolkit's switch for ignoring the case of keys. It is off, as
        // it is in the fixture's install().
        juce::LocalisedStrings strings (text, false);
        // The toolkit drops lines that it cannot parse and merges equal keys, so a full count
        // shows that all thirteen lines were understood and are distinct.
        EXPECT_EQ (strings.getMappings().size(), 13);
        EXPECT_EQ (strings.translate (notFound), withProductName (language.notFound()));

        // Stops before the last key, which was checked above with the product name in it. The
        // fallback "<missing>" is needed because some translations equal their key, such as "Test"
        // in German: without it, a lost mapping would return the key and look like a correct
        // answer.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ (strings.translate (utf8 (keys[i]), "<missing>"), utf8 (language.values[i])) << keys[i];

        // The keys are case-sensitive.
        EXPECT_EQ (strings.translate (notFound.toUpperCase()), notFound.toUpperCase());
    }
}

// Covers the fallback for unsupported languages: no text, hence no mappings, hence the English
// source text on screen.
TEST (Translations, ALocaleWithoutALanguageGivesNoMappings)
{
    // "el-GR" is a well-formed name whose language is simply not among the 25, and the empty
    // string stands for an unknown locale.
    for (auto* name : { "sr-Latn-RS", "fil", "", "el-GR" })
    {
        auto text = translationsForLocale (name);
        EXPECT_TRUE (text.isEmpty()) << name;

        // An empty text is valid input for the toolkit and gives an object without mappings, so
        // callers need no special case for it.
        juce::LocalisedStrings strings (text, false);
        EXPECT_EQ (strings.getMappings().size(), 0);
        // Without a mapping, translate returns its argument unchanged.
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
        // The tests here expect the message for a missing plug-in, so installations are removed
        // before any window opens.
        void SetUp() override        { test::removeInstallations(); test::clearSettings(); }

        // The order matters. The window goes first, while the translations it was built with are
        // still in place; the settings are cleared last, so that anything written while the window
        // closes is removed too. The current mappings belong to the whole process and would
        // otherwise carry over into later tests.
        void TearDown() override
        {
            window = nullptr;
            juce::LocalisedStrings::setCurrentMappings (nullptr);
            test::clearSettings();
        }

        // Call this before openWindow(). A text is translated at the moment it is looked up, so a
        // label that already shows its text does not change when the mappings are replaced.
        void install (const char* localeName)
        {
            // The toolkit takes ownership of the new object and deletes the one it held before, so
            // repeated calls do not leak. A locale without a language installs an object with no
            // mappings, which leaves the texts in English.
            juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (translationsForLocale (localeName), false));
        }

        // Opens a real window and returns its content, which must be a MainComponent. Use the
        // reference only while that window exists, that is, until window is reset or openWindow()
        // is called again.
        MainComponent& openWindow()
        {
            // The manager takes ownership of the format, so it is not deleted here.
            formats.addFormat (new juce::VST3PluginFormat());
            window = std::make_unique<Window> (formats);
            // Lets messages that were posted while the window opened be handled before a test
            // reads the content.
            test::pumpMessages (100);
            return *dynamic_cast<MainComponent*> (window->getContentComponent());
        }

        // Declared before the window so that it is destroyed after it: the window is constructed
        // with this manager, which cannot be copied.
        juce::AudioPluginFormatManager formats;
        std::unique_ptr<Window> window;
    };
}

// Checks the label of a real window instead of the mappings alone, so it also covers the lookup
// made by the application itself.
TEST_F (InstalledTranslations, TheNotFoundMessageIsShownInTheLanguageWithTheProductName)
{
    struct Case { const char* localeName; const char* message; };
    // The expected sentences are written out in full, not derived from the language table, so they
    // also check the replacement of the placeholder independently. "zh-HK" must give the
    // traditional text, and "el-GR" has no language and keeps the English sentence.
    const Case cases[] {
        { "de-DE", "Nuvoma2 VST3 wurde nicht gefunden. Installiere Nuvoma2 erneut." },
        { "ja-JP", "Nuvoma2 VST3が見つかりません。Nuvoma2を再インストールしてください。" },
        { "zh-HK", "找不到Nuvoma2 VST3。請重新安裝Nuvoma2。" },
        { "el-GR", "Nuvoma2 VST3 could not be found. Reinstall Nuvoma2." },
    };

    for (auto& c : cases)
    {
        install (c.localeName);
        // The mappings of this case are already installed, so the window looks up its message in
        // the right language while it is being built.
        auto& content = openWindow();
        EXPECT_EQ (Access::messageLabel (content).getText(), utf8 (c.message)) << c.localeName;

        // The window's own texts stay as they are.
        EXPECT_EQ (window->getName(), "Nuvoma2");
        // None of these captions is among the thirteen keys, so even a lookup through the
        // installed mappings would return them unchanged.
        EXPECT_EQ (Access::settingsButton (content).getButtonText(), "Audio / MIDI");
        EXPECT_EQ (Access::latchButton (content).getButtonText(), "LATCH");
        EXPECT_EQ (Access::panicButton (content).getButtonText(), "PANIC");
        // Closes this window before the next case starts. Otherwise openWindow() would build the
        // new window while the old one was still open, since the assignment releases the old one
        // only afterwards. The content reference is invalid from here on.
        window = nullptr;
    }
}
