/*
 * Draws the text of labels, buttons, menus and alerts through drawShapedText while keeping the
 * toolkit's colours and geometry. The constructor hands the interface language to the shared
 * TextPath, and getTypefaceForFont takes the family from the same place, so fonts resolved by JUCE
 * and text drawn here agree on it. Alerts need two steps: createAlertWindow stores the message on
 * the window, and drawAlertBox reads it back to draw title and message separately.
 */
#include "HostLookAndFeel.h"

#include "TextShaping.h"

namespace
{
    // The alert's message, kept by createAlertWindow for drawAlertBox.
    const juce::Identifier alertMessage { "hostAlertMessage" };

    /** As many lines as the area's height holds in the font, at least one (the toolkit's rule). */
    int linesIn (juce::Rectangle<int> area, const juce::Font& font)
    {
        // A height of 50 with a font of 15 gives 3 lines; a height of 10 gives 0, raised to 1.
        return juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
    }
}

HostLookAndFeel::HostLookAndFeel (const juce::String& uiLanguage)
{
    // The language is held by the shared TextPath and not by this object, so a second
    // look-and-feel would replace it for both.
    TextPath::getInstance().setUiLanguage (uiLanguage);
}

HostLookAndFeel::~HostLookAndFeel() = default;

juce::Typeface::Ptr HostLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // JUCE's default style is a placeholder and not the name of a real style, so it is turned into
    // "Regular". The family comes from styleFor and not directly from the font's own name.
    auto style = font.getTypefaceStyle();

    if (style == juce::Font::getDefaultStyle())
        style = "Regular";

    return new ShapedTypeface (juce::String (TextPath::styleFor (font).family), style);
}

//==============================================================================
// Each of these is the toolkit's own drawing with its text drawn by the path.
void HostLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label is edited its text editor shows the text, so only the background and outline
    // are drawn here.
    if (! label.isBeingEdited())
    {
        auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        drawShapedText (g, label.getText(), font, textArea.toFloat(), label.getJustificationType(),
                        linesIn (textArea, font), label.getMinimumHorizontalScale());

        // Sets the colour for the drawRect at the end, which would otherwise use the text colour.
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

void HostLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // A button of 80 by 24 with a font of 14.4 gets a vertical indent of 4, a corner size of 12
    // and a font limit of 9. Each free side is then indented by 8 and a side joined to another
    // button by 5, so with both sides free 64 remain for the text.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent  = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // Very narrow buttons have no room left: a width of 8 at height 24 loses 4 on each side, and
    // no text is drawn.
    if (textWidth > 0)
        drawShapedText (g, button.getButtonText(), font,
                        juce::Rectangle<int> (leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2).toFloat(),
                        juce::Justification::centred, 2);
}

void HostLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool isDown)
{
    // At a height of 16 the font is 12 and the tick box 13.2 wide, 1.4 from the top; the text
    // starts at 23. From a height of 20 upwards the font stays at 15.
    auto fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isHighlighted, isDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));

    // Has to follow setColour, because choosing a colour also resets the opacity.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    drawShapedText (g, button.getButtonText(), juce::Font (fontSize),
                    button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 10).withTrimmedRight (2).toFloat(),
                    juce::Justification::centredLeft, 10);
}

void HostLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // Half opacity sets this hint apart from a chosen item's text.
    g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));

    const auto font = label.getLookAndFeel().getLabelFont (label);
    auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

    drawShapedText (g, box.getTextWhenNothingSelected(), font, textArea.toFloat(), label.getJustificationType(),
                    linesIn (textArea, font), label.getMinimumHorizontalScale());
}

void HostLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                         bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                         const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                         const juce::Colour* textColour)
{
    // A separator has no text to shape, so the toolkit draws it whole.
    if (isSeparator)
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                           text, shortcutKeyText, icon, textColour);
        return;
    }

    auto r = area.reduced (1);

    // An inactive row under the mouse gets no highlight and keeps its faded colour. On a
    // highlighted row the caller's textColour is not used.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour ((textColour == nullptr ? findColour (juce::PopupMenu::textColourId) : *textColour)
                         .withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // The side inset grows with the width up to 5: a row 60 wide gives 3, and one of 100 or more
    // gives 5.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // Leaves room above and below the letters. An area 28 high is 26 after the reduction, so the
    // font may be at most 20.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    // Cut off for every item, with or without an icon or tick, so that plain and ticked rows start
    // their text at the same place. An icon adds a further gap of half this width.
    auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0).toFloat(), true));
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the menu font before any shrinking. Its strip is removed from r
        // first, which keeps the item's text clear of it.
        auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        auto x = static_cast<float> (r.removeFromRight ((int) arrowH).getX());
        auto halfH = static_cast<float> (r.getCentreY());

        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    // Text and shortcut are given the same rectangle and are kept apart only by their left and
    // right alignment.
    drawShapedText (g, text, font, r.toFloat(), juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        // Three quarters of the item's font, after any shrinking: 20 becomes 15.
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        drawShapedText (g, shortcutKeyText, shortcutFont, r.toFloat(), juce::Justification::centredRight, 1, 1.0f);
    }
}

void HostLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text begins 12 in from the left, ends 4 before the right edge and sits on the bottom of
    // the upper 80 percent: an area of 200 by 30 gives it 184 by 24.
    drawShapedText (g, sectionName, getPopupMenuFont().boldened(),
                    juce::Rectangle<int> (area.getX() + 12, area.getY(), area.getWidth() - 16,
                                          (int) ((float) area.getHeight() * 0.8f)).toFloat(),
                    juce::Justification::bottomLeft, 1);
}

juce::AlertWindow* HostLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                       const juce::String& button1, const juce::String& button2,
                                                       const juce::String& button3, juce::MessageBoxIconType iconType,
                                                       int numButtons, juce::Component* associatedComponent)
{
    auto* alert = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                     numButtons, associatedComponent);
    // drawAlertBox is handed one layout with title and message joined, so the message is kept on
    // its own here. It is the text at creation: a later change of the window's message does not
    // reach this property, and an alert made without this method has none.
    alert->getProperties().set (alertMessage, message);
    return alert;
}

void HostLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                    juce::TextLayout& textLayout)
{
    // The box and its icon as the toolkit draws them; then the title and the
    // message where the toolkit's layout puts them.
    juce::TextLayout none;
    // With an empty layout the toolkit draws no text of its own. The real layout serves only to
    // find where the message starts.
    LookAndFeel_V4::drawAlertBox (g, alert, textArea, none);

    const auto bounds = alert.getLocalBounds().reduced (1);
    // Room for the icon on the left. It also decides the alignment: text beside an icon starts at
    // the left, and without one it is centred.
    const auto iconSpace = alert.getAlertType() != juce::MessageBoxIconType::NoIcon ? 80 : 0;
    const juce::Rectangle<int> area (bounds.getX() + iconSpace, 30, bounds.getWidth(),
                                     bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    const auto justification = iconSpace == 0 ? juce::Justification::centredTop : juce::Justification::topLeft;
    const auto title = alert.getName();
    const auto message = alert.getProperties()[alertMessage].toString();

    // The message starts at the first line of the toolkit's layout past the title and the blank line.
    auto messageTop = area.getBottom();

    // The layout's text is the title, two line breaks and the message. For the title "Error" the
    // message starts at character 7, so title lines and the blank line, which start earlier, are
    // passed over even when the title wraps. If no line qualifies, messageTop stays at the bottom
    // and the title has the whole area.
    for (int i = 0; i < textLayout.getNumLines(); ++i)
    {
        auto& line = textLayout.getLine (i);

        if (line.stringRange.getStart() >= title.length() + 2)
        {
            // A line's origin is its baseline, so the ascent is taken off to reach its top: with
            // the area at 30, a baseline of 50 and an ascent of 12 give 68.
            messageTop = area.getY() + (int) (line.lineOrigin.y - line.ascent);
            break;
        }
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    const auto titleFont = getAlertWindowTitleFont();
    const auto titleArea = area.withBottom (messageTop);
    drawShapedText (g, title, titleFont, titleArea.toFloat(), justification, linesIn (titleArea, titleFont));

    const auto messageFont = getAlertWindowMessageFont();
    // Starts exactly where the title's area ends, so the two blocks share the height without
    // overlapping.
    const auto messageArea = area.withTop (messageTop);
    drawShapedText (g, message, messageFont, messageArea.toFloat(), justification, linesIn (messageArea, messageFont), 1.0f);
}
