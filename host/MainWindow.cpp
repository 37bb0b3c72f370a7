/*
 * Puts the main component into a native window, centred at the size the component chose for
 * itself, and turns the close button into a request to quit.
 */
#include "MainWindow.h"

#include "MainComponent.h"

Window::Window (juce::AudioPluginFormatManager& formatManager)
    : DocumentWindow ("Nuvoma2", juce::Colour (0xff1a1b1b), DocumentWindow::allButtons, true)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent (formatManager), true);
    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

Window::~Window() = default;

void Window::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplication::getInstance())
        application->systemRequestedQuit();
}
