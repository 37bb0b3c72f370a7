/*
 * Holds the interface texts in 25 languages and turns a Windows locale name into one of them. The
 * name is reduced to a language code, the code is looked up in a constant table, and the
 * placeholder in the text is replaced with the program's name before the toolkit parses it. An
 * empty string carries a miss through these steps, so a locale without a text ends as empty
 * mappings and the interface shows its English keys. The list of codes is derived from the table,
 * so a code that can be chosen has a text. Only installTranslations changes the toolkit's state.
 */
#include "Translations.h"

#include <windows.h>

namespace
{
    // One row of the table: two pointers to string literals, which live as long as the program, so
    // nothing is owned or freed. A new row appears in getLanguageCodes by itself, and
    // chooseLanguage finds it if its code is the part of the locale name before the first hyphen.
    // A code with a script or region in it needs a branch of its own in chooseLanguage, as the two
    // Chinese ones have.
    struct LanguageText
    {
        // ASCII, and compared with its case: a plain code must be in lower case, since
        // chooseLanguage lowers the locale name first, while "zh-Hans" and "zh-Hant" must match
        // the literals written there. Codes have to be unique, as the lookup stops at the first
        // match and a second text for the same code would not be reached.
        const char* code;
        // Written as a raw literal that ends only at a closing parenthesis followed by the word
        // text and a double quote, so the quotes and line breaks of the format stand in it
        // unescaped. The literals carry no u8 prefix, so their bytes depend on the compiler's
        // execution character set, which has to be UTF-8 for getTranslationText to decode them.
        const char* text;   // UTF-8
    };

    // One text per language, in the order in which the codes are compared.
    // The toolkit's translation-file format: one "key" = "value" line per
    // mapping, the same 13 keys in the same order in every language.
    const LanguageText languageTexts[] {
        // English
        { "en",
          R"text("Audio device type:" = "Audio device type:"
"Device:" = "Device:"
"Output:" = "Output:"
"Active MIDI inputs:" = "Active MIDI inputs:"
"Sample rate:" = "Sample rate:"
"Audio buffer size:" = "Audio buffer size:"
"Test" = "Test"
"none" = "none"
"No MIDI inputs available" = "No MIDI inputs available"
"Show advanced settings..." = "Show advanced settings..."
"Control Panel" = "Control Panel"
"Error when trying to open audio device!" = "Error when trying to open audio device!"
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT.")text" },

        // Polish
        { "pl",
          R"text("Audio device type:" = "Typ urządzenia audio:"
"Device:" = "Urządzenie:"
"Output:" = "Wyjście:"
"Active MIDI inputs:" = "Aktywne wejścia MIDI:"
"Sample rate:" = "Częstotliwość próbkowania:"
"Audio buffer size:" = "Rozmiar bufora audio:"
"Test" = "Test"
"none" = "brak"
"No MIDI inputs available" = "Brak dostępnych wejść MIDI"
"Show advanced settings..." = "Pokaż ustawienia zaawansowane..."
"Control Panel" = "Panel sterowania"
"Error when trying to open audio device!" = "Nie można otworzyć urządzenia audio."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "Nie znaleziono wtyczki VST3 NUVOMAPRODUCT. Zainstaluj ponownie NUVOMAPRODUCT.")text" },

        // German
        { "de",
          R"text("Audio device type:" = "Audiogerätetyp:"
"Device:" = "Gerät:"
"Output:" = "Ausgang:"
"Active MIDI inputs:" = "Aktive MIDI-Eingänge:"
"Sample rate:" = "Abtastrate:"
"Audio buffer size:" = "Audiopuffergröße:"
"Test" = "Test"
"none" = "keines"
"No MIDI inputs available" = "Keine MIDI-Eingänge verfügbar"
"Show advanced settings..." = "Erweiterte Einstellungen anzeigen..."
"Control Panel" = "Systemsteuerung"
"Error when trying to open audio device!" = "Das Audiogerät konnte nicht geöffnet werden."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 wurde nicht gefunden. Installiere NUVOMAPRODUCT erneut.")text" },

        // Spanish
        { "es",
          R"text("Audio device type:" = "Tipo de dispositivo de audio:"
"Device:" = "Dispositivo:"
"Output:" = "Salida:"
"Active MIDI inputs:" = "Entradas MIDI activas:"
"Sample rate:" = "Frecuencia de muestreo:"
"Audio buffer size:" = "Tamaño del búfer de audio:"
"Test" = "Probar"
"none" = "ninguno"
"No MIDI inputs available" = "No hay entradas MIDI disponibles"
"Show advanced settings..." = "Mostrar configuración avanzada..."
"Control Panel" = "Panel de control"
"Error when trying to open audio device!" = "No se pudo abrir el dispositivo de audio."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "No se encontró NUVOMAPRODUCT VST3. Vuelve a instalar NUVOMAPRODUCT.")text" },

        // French
        { "fr",
          R"text("Audio device type:" = "Type de périphérique audio :"
"Device:" = "Périphérique :"
"Output:" = "Sortie :"
"Active MIDI inputs:" = "Entrées MIDI actives :"
"Sample rate:" = "Fréquence d'échantillonnage :"
"Audio buffer size:" = "Taille de la mémoire tampon audio :"
"Test" = "Tester"
"none" = "aucun"
"No MIDI inputs available" = "Aucune entrée MIDI disponible"
"Show advanced settings..." = "Afficher les paramètres avancés..."
"Control Panel" = "Panneau de configuration"
"Error when trying to open audio device!" = "Impossible d'ouvrir le périphérique audio."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 est introuvable. Réinstallez NUVOMAPRODUCT.")text" },

        // Italian
        { "it",
          R"text("Audio device type:" = "Tipo di dispositivo audio:"
"Device:" = "Dispositivo:"
"Output:" = "Uscita:"
"Active MIDI inputs:" = "Ingressi MIDI attivi:"
"Sample rate:" = "Frequenza di campionamento:"
"Audio buffer size:" = "Dimensione del buffer audio:"
"Test" = "Prova"
"none" = "nessuno"
"No MIDI inputs available" = "Nessun ingresso MIDI disponibile"
"Show advanced settings..." = "Mostra impostazioni avanzate..."
"Control Panel" = "Pannello di controllo"
"Error when trying to open audio device!" = "Impossibile aprire il dispositivo audio."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 non trovato. Reinstalla NUVOMAPRODUCT.")text" },

        // Portuguese
        { "pt",
          R"text("Audio device type:" = "Tipo de dispositivo de áudio:"
"Device:" = "Dispositivo:"
"Output:" = "Saída:"
"Active MIDI inputs:" = "Entradas MIDI ativas:"
"Sample rate:" = "Taxa de amostragem:"
"Audio buffer size:" = "Tamanho do buffer de áudio:"
"Test" = "Testar"
"none" = "nenhum"
"No MIDI inputs available" = "Nenhuma entrada MIDI disponível"
"Show advanced settings..." = "Mostrar configurações avançadas..."
"Control Panel" = "Painel de Controle"
"Error when trying to open audio device!" = "Não foi possível abrir o dispositivo de áudio."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 não foi encontrado. Reinstale o NUVOMAPRODUCT.")text" },

        // Indonesian
        { "id",
          R"text("Audio device type:" = "Jenis perangkat audio:"
"Device:" = "Perangkat:"
"Output:" = "Output:"
"Active MIDI inputs:" = "Input MIDI aktif:"
"Sample rate:" = "Laju sampel:"
"Audio buffer size:" = "Ukuran buffer audio:"
"Test" = "Uji"
"none" = "tidak ada"
"No MIDI inputs available" = "Tidak ada input MIDI yang tersedia"
"Show advanced settings..." = "Tampilkan pengaturan lanjutan..."
"Control Panel" = "Panel Kontrol"
"Error when trying to open audio device!" = "Perangkat audio tidak dapat dibuka."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 tidak ditemukan. Instal ulang NUVOMAPRODUCT.")text" },

        // Japanese
        { "ja",
          R"text("Audio device type:" = "オーディオデバイスの種類:"
"Device:" = "デバイス:"
"Output:" = "出力:"
"Active MIDI inputs:" = "有効なMIDI入力:"
"Sample rate:" = "サンプルレート:"
"Audio buffer size:" = "オーディオバッファーサイズ:"
"Test" = "テスト"
"none" = "なし"
"No MIDI inputs available" = "利用できるMIDI入力がありません"
"Show advanced settings..." = "詳細設定を表示..."
"Control Panel" = "コントロール パネル"
"Error when trying to open audio device!" = "オーディオデバイスを開けませんでした。"
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3が見つかりません。NUVOMAPRODUCTを再インストールしてください。")text" },

        // Korean
        { "ko",
          R"text("Audio device type:" = "오디오 장치 유형:"
"Device:" = "장치:"
"Output:" = "출력:"
"Active MIDI inputs:" = "활성 MIDI 입력:"
"Sample rate:" = "샘플 속도:"
"Audio buffer size:" = "오디오 버퍼 크기:"
"Test" = "테스트"
"none" = "없음"
"No MIDI inputs available" = "사용 가능한 MIDI 입력이 없습니다"
"Show advanced settings..." = "고급 설정 표시..."
"Control Panel" = "제어판"
"Error when trying to open audio device!" = "오디오 장치를 열 수 없습니다."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3를 찾을 수 없습니다. NUVOMAPRODUCT를 다시 설치하세요.")text" },

        // Chinese, simplified
        { "zh-Hans",
          R"text("Audio device type:" = "音频设备类型："
"Device:" = "设备："
"Output:" = "输出："
"Active MIDI inputs:" = "启用的MIDI输入："
"Sample rate:" = "采样率："
"Audio buffer size:" = "音频缓冲区大小："
"Test" = "测试"
"none" = "无"
"No MIDI inputs available" = "没有可用的MIDI输入"
"Show advanced settings..." = "显示高级设置..."
"Control Panel" = "控制面板"
"Error when trying to open audio device!" = "无法打开音频设备。"
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "未找到NUVOMAPRODUCT VST3。请重新安装NUVOMAPRODUCT。")text" },

        // Chinese, traditional
        { "zh-Hant",
          R"text("Audio device type:" = "音訊裝置類型："
"Device:" = "裝置："
"Output:" = "輸出："
"Active MIDI inputs:" = "啟用的MIDI輸入："
"Sample rate:" = "取樣率："
"Audio buffer size:" = "音訊緩衝區大小："
"Test" = "測試"
"none" = "無"
"No MIDI inputs available" = "沒有可用的MIDI輸入"
"Show advanced settings..." = "顯示進階設定..."
"Control Panel" = "控制台"
"Error when trying to open audio device!" = "無法開啟音訊裝置。"
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "找不到NUVOMAPRODUCT VST3。請重新安裝NUVOMAPRODUCT。")text" },

        // Hindi
        { "hi",
          R"text("Audio device type:" = "ऑडियो डिवाइस का प्रकार:"
"Device:" = "डिवाइस:"
"Output:" = "आउटपुट:"
"Active MIDI inputs:" = "सक्रिय MIDI इनपुट:"
"Sample rate:" = "नमूना दर:"
"Audio buffer size:" = "ऑडियो बफ़र का आकार:"
"Test" = "परीक्षण"
"none" = "कोई नहीं"
"No MIDI inputs available" = "कोई MIDI इनपुट उपलब्ध नहीं है"
"Show advanced settings..." = "उन्नत सेटिंग्स दिखाएँ..."
"Control Panel" = "नियंत्रण कक्ष"
"Error when trying to open audio device!" = "ऑडियो डिवाइस नहीं खोला जा सका।"
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 नहीं मिला। NUVOMAPRODUCT फिर से इंस्टॉल करें।")text" },

        // Arabic
        { "ar",
          R"text("Audio device type:" = "نوع جهاز الصوت:"
"Device:" = "الجهاز:"
"Output:" = "الإخراج:"
"Active MIDI inputs:" = "مدخلات MIDI النشطة:"
"Sample rate:" = "معدل العينة:"
"Audio buffer size:" = "حجم المخزن المؤقت للصوت:"
"Test" = "اختبار"
"none" = "لا شيء"
"No MIDI inputs available" = "لا توجد مدخلات MIDI متاحة"
"Show advanced settings..." = "إظهار الإعدادات المتقدمة..."
"Control Panel" = "لوحة التحكم"
"Error when trying to open audio device!" = "تعذّر فتح جهاز الصوت."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "لم يتم العثور على NUVOMAPRODUCT VST3. أعد تثبيت NUVOMAPRODUCT.")text" },

        // Russian
        { "ru",
          R"text("Audio device type:" = "Тип аудиоустройства:"
"Device:" = "Устройство:"
"Output:" = "Выход:"
"Active MIDI inputs:" = "Активные MIDI-входы:"
"Sample rate:" = "Частота дискретизации:"
"Audio buffer size:" = "Размер аудиобуфера:"
"Test" = "Проверка"
"none" = "нет"
"No MIDI inputs available" = "Нет доступных MIDI-входов"
"Show advanced settings..." = "Показать дополнительные параметры..."
"Control Panel" = "Панель управления"
"Error when trying to open audio device!" = "Не удалось открыть аудиоустройство."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 не найден. Переустановите NUVOMAPRODUCT.")text" },

        // Ukrainian
        { "uk",
          R"text("Audio device type:" = "Тип аудіопристрою:"
"Device:" = "Пристрій:"
"Output:" = "Вихід:"
"Active MIDI inputs:" = "Активні MIDI-входи:"
"Sample rate:" = "Частота дискретизації:"
"Audio buffer size:" = "Розмір аудіобуфера:"
"Test" = "Перевірка"
"none" = "немає"
"No MIDI inputs available" = "Немає доступних MIDI-входів"
"Show advanced settings..." = "Показати додаткові параметри..."
"Control Panel" = "Панель керування"
"Error when trying to open audio device!" = "Не вдалося відкрити аудіопристрій."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 не знайдено. Перевстановіть NUVOMAPRODUCT.")text" },

        // Turkish
        { "tr",
          R"text("Audio device type:" = "Ses aygıtı türü:"
"Device:" = "Aygıt:"
"Output:" = "Çıkış:"
"Active MIDI inputs:" = "Etkin MIDI girişleri:"
"Sample rate:" = "Örnekleme hızı:"
"Audio buffer size:" = "Ses arabelleği boyutu:"
"Test" = "Test Et"
"none" = "yok"
"No MIDI inputs available" = "Kullanılabilir MIDI girişi yok"
"Show advanced settings..." = "Gelişmiş ayarları göster..."
"Control Panel" = "Denetim Masası"
"Error when trying to open audio device!" = "Ses aygıtı açılamadı."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 bulunamadı. NUVOMAPRODUCT uygulamasını yeniden yükleyin.")text" },

        // Czech
        { "cs",
          R"text("Audio device type:" = "Typ zvukového zařízení:"
"Device:" = "Zařízení:"
"Output:" = "Výstup:"
"Active MIDI inputs:" = "Aktivní vstupy MIDI:"
"Sample rate:" = "Vzorkovací frekvence:"
"Audio buffer size:" = "Velikost zvukové vyrovnávací paměti:"
"Test" = "Test"
"none" = "žádné"
"No MIDI inputs available" = "Nejsou k dispozici žádné vstupy MIDI"
"Show advanced settings..." = "Zobrazit pokročilá nastavení..."
"Control Panel" = "Ovládací panely"
"Error when trying to open audio device!" = "Zvukové zařízení se nepodařilo otevřít."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 nebyl nalezen. Nainstalujte NUVOMAPRODUCT znovu.")text" },

        // Slovak
        { "sk",
          R"text("Audio device type:" = "Typ zvukového zariadenia:"
"Device:" = "Zariadenie:"
"Output:" = "Výstup:"
"Active MIDI inputs:" = "Aktívne vstupy MIDI:"
"Sample rate:" = "Vzorkovacia frekvencia:"
"Audio buffer size:" = "Veľkosť zvukovej vyrovnávacej pamäte:"
"Test" = "Test"
"none" = "žiadne"
"No MIDI inputs available" = "Nie sú k dispozícii žiadne vstupy MIDI"
"Show advanced settings..." = "Zobraziť rozšírené nastavenia..."
"Control Panel" = "Ovládací panel"
"Error when trying to open audio device!" = "Zvukové zariadenie sa nepodarilo otvoriť."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 sa nenašiel. Znova nainštalujte NUVOMAPRODUCT.")text" },

        // Dutch
        { "nl",
          R"text("Audio device type:" = "Type audioapparaat:"
"Device:" = "Apparaat:"
"Output:" = "Uitvoer:"
"Active MIDI inputs:" = "Actieve MIDI-ingangen:"
"Sample rate:" = "Samplefrequentie:"
"Audio buffer size:" = "Grootte van audiobuffer:"
"Test" = "Testen"
"none" = "geen"
"No MIDI inputs available" = "Geen MIDI-ingangen beschikbaar"
"Show advanced settings..." = "Geavanceerde instellingen weergeven..."
"Control Panel" = "Configuratiescherm"
"Error when trying to open audio device!" = "Kan het audioapparaat niet openen."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 is niet gevonden. Installeer NUVOMAPRODUCT opnieuw.")text" },

        // Romanian
        { "ro",
          R"text("Audio device type:" = "Tip dispozitiv audio:"
"Device:" = "Dispozitiv:"
"Output:" = "Ieșire:"
"Active MIDI inputs:" = "Intrări MIDI active:"
"Sample rate:" = "Rată de eșantionare:"
"Audio buffer size:" = "Dimensiune buffer audio:"
"Test" = "Testare"
"none" = "niciunul"
"No MIDI inputs available" = "Nu există intrări MIDI disponibile"
"Show advanced settings..." = "Afișare setări avansate..."
"Control Panel" = "Panou de control"
"Error when trying to open audio device!" = "Dispozitivul audio nu a putut fi deschis."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 nu a fost găsit. Reinstalează NUVOMAPRODUCT.")text" },

        // Hungarian
        { "hu",
          R"text("Audio device type:" = "Hangeszköz típusa:"
"Device:" = "Eszköz:"
"Output:" = "Kimenet:"
"Active MIDI inputs:" = "Aktív MIDI-bemenetek:"
"Sample rate:" = "Mintavételi frekvencia:"
"Audio buffer size:" = "Hangpuffer mérete:"
"Test" = "Teszt"
"none" = "nincs"
"No MIDI inputs available" = "Nincs elérhető MIDI-bemenet"
"Show advanced settings..." = "Speciális beállítások megjelenítése..."
"Control Panel" = "Vezérlőpult"
"Error when trying to open audio device!" = "A hangeszköz nem nyitható meg."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "A NUVOMAPRODUCT VST3 nem található. Telepítsd újra a NUVOMAPRODUCT alkalmazást.")text" },

        // Swedish
        { "sv",
          R"text("Audio device type:" = "Typ av ljudenhet:"
"Device:" = "Enhet:"
"Output:" = "Utgång:"
"Active MIDI inputs:" = "Aktiva MIDI-ingångar:"
"Sample rate:" = "Samplingsfrekvens:"
"Audio buffer size:" = "Ljudbuffertstorlek:"
"Test" = "Testa"
"none" = "ingen"
"No MIDI inputs available" = "Inga MIDI-ingångar tillgängliga"
"Show advanced settings..." = "Visa avancerade inställningar..."
"Control Panel" = "Kontrollpanelen"
"Error when trying to open audio device!" = "Det gick inte att öppna ljudenheten."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "NUVOMAPRODUCT VST3 hittades inte. Installera om NUVOMAPRODUCT.")text" },

        // Thai
        { "th",
          R"text("Audio device type:" = "ประเภทอุปกรณ์เสียง:"
"Device:" = "อุปกรณ์:"
"Output:" = "เอาต์พุต:"
"Active MIDI inputs:" = "อินพุต MIDI ที่ใช้งานอยู่:"
"Sample rate:" = "อัตราการสุ่มตัวอย่าง:"
"Audio buffer size:" = "ขนาดบัฟเฟอร์เสียง:"
"Test" = "ทดสอบ"
"none" = "ไม่มี"
"No MIDI inputs available" = "ไม่มีอินพุต MIDI ที่ใช้ได้"
"Show advanced settings..." = "แสดงการตั้งค่าขั้นสูง..."
"Control Panel" = "แผงควบคุม"
"Error when trying to open audio device!" = "ไม่สามารถเปิดอุปกรณ์เสียงได้"
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "ไม่พบ NUVOMAPRODUCT VST3 โปรดติดตั้ง NUVOMAPRODUCT ใหม่")text" },

        // Vietnamese
        { "vi",
          R"text("Audio device type:" = "Loại thiết bị âm thanh:"
"Device:" = "Thiết bị:"
"Output:" = "Đầu ra:"
"Active MIDI inputs:" = "Đầu vào MIDI đang hoạt động:"
"Sample rate:" = "Tốc độ lấy mẫu:"
"Audio buffer size:" = "Kích thước bộ đệm âm thanh:"
"Test" = "Kiểm tra"
"none" = "không có"
"No MIDI inputs available" = "Không có đầu vào MIDI nào khả dụng"
"Show advanced settings..." = "Hiển thị cài đặt nâng cao..."
"Control Panel" = "Pa-nen Điều khiển"
"Error when trying to open audio device!" = "Không thể mở thiết bị âm thanh."
"NUVOMAPRODUCT VST3 could not be found. Reinstall NUVOMAPRODUCT." = "Không tìm thấy NUVOMAPRODUCT VST3. Hãy cài đặt lại NUVOMAPRODUCT.")text" },
    };

    // Must match the spelling in the texts letter for letter, because the replacement respects
    // case. It stands in the key of the last mapping as well as in its value, so the text from
    // getTranslationText has a different key there than the one that gets installed.
    const char* const productPlaceholder = "NUVOMAPRODUCT";
    // Goes into the texts before they are parsed and so lands inside quoted strings, where a bare
    // double quote would end the string early. It also becomes part of the installed key: code
    // that looks up the not-found message has to spell this name in its key, or the lookup misses
    // and the message stays untranslated.
    const char* const productName = "Nuvoma2";

    // Asks Windows for the user's default locale as a name such as "pt-BR", the form that
    // chooseLanguage takes apart. Nothing is cached here, so each caller asks again.
    juce::String userDefaultLocaleName()
    {
        // Room for 84 characters and the terminator. It is zeroed first, so that a call that fails
        // without writing leaves an empty name; chooseLanguage turns that into an empty code, and
        // the program goes on with its English keys.
        wchar_t name[85] = {};
        // The size is counted in characters, not bytes: 85 here, where sizeof would give 170 and
        // allow a write past the end of the array.
        GetUserDefaultLocaleName (name, (int) juce::numElementsInArray (name));
        return juce::String (name);
    }
}

//==============================================================================
const juce::StringArray& getLanguageCodes()
{
    // Built by the first call and kept until the program ends, so callers can hold on to the
    // returned reference; if several threads arrive at once, one builds the list and the others
    // wait. The table holds only addresses of literals and is set up before any code runs, so the
    // first call may even come from another static object's constructor.
    static const juce::StringArray codes = []
    {
        juce::StringArray all;

        // Index i of the list is row i of the table, from "en" at the start to "vi" at the end,
        // which keeps the list and the texts from drifting apart when a row is added or moved.
        for (auto& language : languageTexts)
            all.add (language.code);

        return all;
    }();

    return codes;
}

// Needs a code spelled as in the table: "zh-hant" or "pt-BR" gets nothing, so a locale name has to
// go through chooseLanguage first. Each call decodes the text into a new string.
juce::String getTranslationText (const juce::String& languageCode)
{
    // The codes are ASCII and compare directly, but the texts hold letters such as those of Polish
    // or Thai. They need fromUTF8, because the String constructor for a plain char pointer expects
    // ASCII.
    for (auto& language : languageTexts)
        if (languageCode == language.code)
            return juce::String::fromUTF8 (language.text);

    // Reached for an empty code too, since no row has one. This is how a miss in chooseLanguage
    // arrives in translationsForLocale as an empty text.
    return {};
}

// Reduces the name step by step: "pt-BR" becomes "pt-br", then "pt", which is in the list and is
// returned; "nb-NO" becomes "nb", which is not, so the result is empty. There is no step from
// there to a related language or to English; the caller gets the miss as it is.
juce::String chooseLanguage (const juce::String& localeName)
{
    // Lowered so that the spelling of the locale does not matter: the tests below look for
    // lower-case parts and would miss "TW" or "Hant", and "PT-br" would not give the table's "pt".
    auto name = localeName.toLowerCase();
    juce::String code;

    // Chinese has two texts, so the part before the hyphen cannot decide alone. "zh-TW", "zh-HK"
    // and "zh-Hant" select the traditional text; a name with none of the three parts, such as
    // "zh-CN" or plain "zh", selects the simplified one. The || operators bind tighter than ?:, so
    // the three tests form one condition. In the other branch a name without a hyphen is taken
    // whole: "de" stays "de".
    if (name.startsWith ("zh"))
        code = name.contains ("tw") || name.contains ("hk") || name.contains ("hant") ? "zh-Hant" : "zh-Hans";
    else
        code = name.upToFirstOccurrenceOf ("-", false, false);

    // The comparison respects case, which the Chinese codes pass because they are written above
    // just as in the table. An empty name gives an empty code, which is not in the list, and so
    // ends like an unknown language. A result that is not empty therefore has a text in
    // getTranslationText.
    return getLanguageCodes().contains (code) ? code : juce::String();
}

// Runs the whole way from locale to finished text: "pl-PL" gives "pl", then the Polish text, then
// the same text with four placeholders replaced, two in the key of its last line and two in the
// value.
juce::String translationsForLocale (const juce::String& localeName)
{
    // A miss needs no test of its own: an empty code finds no text, and replacing in an empty text
    // leaves it empty. Replacing before the text is parsed changes key and value together; done on
    // the translated message alone, it would leave the placeholder in the key.
    return getTranslationText (chooseLanguage (localeName)).replace (productPlaceholder, productName);
}

// Makes the same choice as installTranslations, so the code agrees with the installed texts as
// long as the user's locale does not change between the two calls. It is empty exactly when that
// choice leaves the mappings empty.
juce::String chooseUserLanguage()
{
    return chooseLanguage (userDefaultLocaleName());
}

// Affects lookups made from now on. A string translated earlier keeps its text, so this has to run
// before the windows and components that show these texts are made.
void installTranslations()
{
    // The toolkit takes ownership of the new object and deletes the one installed before, so
    // nothing is freed here and a second call simply replaces the first. The false keeps keys
    // case-sensitive: "test" does not find "Test". Without mappings a lookup returns its key,
    // which is the English text.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (translationsForLocale (userDefaultLocaleName()), false));
}
