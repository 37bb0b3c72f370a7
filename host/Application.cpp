/*
 * Brings the program up in one of three modes chosen from the arguments: list an instrument's
 * parameters to a file, run the self-test, or open the main window. The set-up of translations,
 * look-and-feel and plug-in format comes first and serves all three. The two report modes finish
 * inside initialise, leave their result as the exit code and quit; the window mode stays in the
 * message loop until shutdown.
 */
#include "CommandLine.h"
#include "HostLookAndFeel.h"
#include "InstrumentLoader.h"
#include "MainWindow.h"
#include "SelfTest.h"
#include "Translations.h"

namespace
{
    // Exit codes: 2 when an option is missing, 3 when the instrument does not load, 4 when the
    // report cannot be written, 0 on success. An option with nothing after it still counts as
    // present, with an empty value.
    int listParameters (juce::AudioPluginFormatManager& formatManager, const juce::StringArray& arguments)
    {
        auto plugin = findOption (arguments, "--plugin");
        auto report = findOption (arguments, "--report");

        if (! plugin.present || ! report.present)
            return 2;

        juce::String errorText;
        auto instance = loadInstrument (formatManager, juce::File (plugin.value), errorText);

        if (instance == nullptr)
            return 3;

        juce::String text;

        for (auto* parameter : instance->getParameters())
            text << parameter->getParameterIndex() << '\t' << parameter->getName (256) << '\t'
                 << parameter->getLabel() << '\n';

        // An empty report path is no file and cannot be written.
        auto written = report.value.isNotEmpty()
                    && juce::File (report.value).replaceWithText (text, false, false, "\r\n");
        instance.reset();
        return written ? 0 : 4;
    }

    void setDefaultColours()
    {
        // Acts on whichever look-and-feel is the default, so it has to run after
        // setDefaultLookAndFeel.
        auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
        lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff1a1b1b));
        lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff282a29));
        lookAndFeel.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcbd0d4));
        lookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff232524));
        lookAndFeel.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff63645f));
    }
}

//==============================================================================
/** The process: picks the mode from the command line, runs a report mode or
    owns the main window. */
class Application final : public juce::JUCEApplication
{
public:
    Application() = default;
    ~Application() override = default;

    const juce::String getApplicationName() override    { return "Nuvoma2"; }
    const juce::String getApplicationVersion() override { return "2.49.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String&) override
    {
        installTranslations();
        lookAndFeel = std::make_unique<HostLookAndFeel> (chooseUserLanguage());
        // JUCE keeps a bare pointer here; shutdown clears it before the member is destroyed.
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        setDefaultColours();
        formatManager.addFormat (new juce::VST3PluginFormat());

        auto arguments = getCommandLineParameterArray();

        // Tested first, so it wins when both report options are given.
        if (arguments.contains ("--list-parameters"))
        {
            setApplicationReturnValue (listParameters (formatManager, arguments));
            quit();
        }
        else if (arguments.contains ("--self-test"))
        {
            setApplicationReturnValue (runSelfTest (formatManager, arguments));
            quit();
        }
        else
        {
            mainWindow = std::make_unique<Window> (formatManager);
        }
    }

    void shutdown() override
    {
        // The window goes first, while the look-and-feel its components draw with is still the
        // default.
        mainWindow = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

private:
    std::unique_ptr<HostLookAndFeel> lookAndFeel;
    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<Window> mainWindow;
};

START_JUCE_APPLICATION (Application)
