#include "MainWindow.h"

Window::Window (juce::AudioPluginFormatManager&)
    : DocumentWindow ("Nuvoma2",
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    centreWithSize (720, 440);
    setVisible (true);
}

Window::~Window() = default;

void Window::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
