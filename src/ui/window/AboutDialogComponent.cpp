/*
 * Fills the about box: a logo at the top right and below it a read-only text with version,
 * platform, build time and third-party notices. The constructor loads the logo, lets buildText()
 * put the text together and sets the size last, so that resized() finds both children in place.
 * The notices are stored with "(c)" and pass through withCopyrightSigns() while buildText()
 * appends them. A click on the logo or the bare box ends the dialog around it, while the text
 * editor takes the clicks made in it.
 */
#include "ui/window/AboutDialogComponent.h"

#include "foundation/resources/SvgResourceHolder.h"
#include "foundation/settings/ProductInfo.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

namespace
{

// Only the width is fixed; the constructor derives the height from the drawing's aspect ratio.
constexpr int logoWidth = 250;
// Used for both the top and the right edge.
constexpr int logoInset = 10;
constexpr int textGapBelowLogo = 30;
constexpr int textBottomMargin = 10;
// There is no margin on the right: the text runs to the edge of the box.
constexpr int textLeftMargin = 4;

// The two bytes are the UTF-8 form of U+00A9. fromUTF8() is needed because juce::String takes a
// plain char literal to be ASCII.
const juce::String copyrightSign = juce::String::fromUTF8("\xc2\xa9");

std::unique_ptr<juce::Drawable> loadLogo()
{
    // Exceptions derived from std::exception become null here; one of another type would pass on
    // to the constructor and its caller.
    try
    {
        return SvgResourceHolder::getInstance()->createCopy("plugin/logo.svg");
    }
    catch (const std::exception&)
    {
        // The box is still worth showing without its logo.
        return nullptr;
    }
}

/** Notices written with "(c)" as the licences word them, shown with the copyright sign. */
juce::String withCopyrightSigns(const juce::String& text)
{
    // replace() is case-sensitive by default, so each spelling needs its own pass. The match knows
    // no context: a list item marked "(c)" inside a notice would turn into the sign as well.
    return text.replace("(c)", copyrightSign).replace("(C)", copyrightSign);
}

// Ends in an empty line, as the other notices do, so buildText() can append them one after another
// without separators.
const char* const acknowledgements =
    "VST is a trademark of Steinberg Media Technologies GmbH.\n"
    "This software is based in part on libpng, zlib, FreeType, Lua, FLAC, Ogg Vorbis and JUCE.\n"
    "Portions of this software are copyright (c) 2022 The FreeType Project (www.freetype.org). All rights "
    "reserved.\n"
    "This software is based in part on the work of the Independent JPEG Group.\n"
    "JUCE is copyright (c) Raw Material Software Limited, used under the GNU General Public License, version "
    "3; "
    "its core, events and audio modules under the ISC licence.\n\n";

// Adjacent literals are joined with nothing between them, so each piece has to bring its own space
// or line break; a lost one would run two words together.
const char* const luaNotice =
    "Lua 5.3: Copyright (c) 1994-2020 Lua.org, PUC-Rio. Permission is hereby granted, free of charge, to any "
    "person obtaining a copy of this software and associated documentation files (the \"Software\"), to deal "
    "in "
    "the Software without restriction, including without limitation the rights to use, copy, modify, merge, "
    "publish, distribute, sublicense, and/or sell copies of the Software, and to permit persons to whom the "
    "Software is furnished to do so, subject to the following conditions: The above copyright notice and "
    "this "
    "permission notice shall be included in all copies or substantial portions of the Software. THE SOFTWARE "
    "IS "
    "PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE "
    "WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL "
    "THE "
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION "
    "OF "
    "CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR "
    "OTHER "
    "DEALINGS IN THE SOFTWARE.\n\n";

/** The three-clause licence under which both Xiph.Org libraries come, following their copyright lines. */
juce::String xiphNotice(const juce::String& copyrightLines, const juce::String& holder)
{
    return copyrightLines +
           " Redistribution and use in source and binary forms, with or without modification, are permitted "
           "provided that the following conditions are met: Redistributions of source code must retain the "
           "above copyright notice, this list of conditions and the following disclaimer. Redistributions in "
           "binary form must reproduce the above copyright notice, this list of conditions and the following "
           "disclaimer in the documentation and/or other materials provided with the distribution. Neither "
           "the "
           "name of the " +
           holder +
           " nor the names of its contributors may be used to endorse or promote products derived from this "
           "software without specific prior written permission. THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT "
           "HOLDERS AND CONTRIBUTORS \"AS IS\" AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT "
           "LIMITED "
           "TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE "
           "DISCLAIMED. IN "
           "NO EVENT SHALL THE FOUNDATION OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, "
           "SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF "
           "SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER "
           "CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING "
           "NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF "
           "THE "
           "POSSIBILITY OF SUCH DAMAGE.\n\n";
}

juce::String latoNotice(const char* weight)
{
    return juce::String("Lato ") + weight +
           ": Copyright (c) 2010-2014 by tyPoland Lukasz Dziedzic with Reserved Font Name \"Lato\". Licensed "
           "under the SIL Open Font License, Version 1.1 (http://scripts.sil.org/OFL).\n\n";
}

const char* const veraNotice =
    "The monospaced typeface is DejaVu Sans Mono, derived from the Bitstream Vera fonts: Copyright (c) 2003 "
    "by "
    "Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark of Bitstream, Inc. DejaVu changes "
    "are in "
    "the public domain. Permission is hereby granted, free of charge, to any person obtaining a copy of the "
    "fonts "
    "accompanying this license (\"Fonts\") and associated documentation files (the \"Font Software\"), to "
    "reproduce and distribute the Font Software, including without limitation the rights to use, copy, "
    "merge, "
    "publish, distribute, and/or sell copies of the Font Software, and to permit persons to whom the Font "
    "Software is furnished to do so, subject to the following conditions: The above copyright and trademark "
    "notices and this permission notice shall be included in all copies of one or more of the Font Software "
    "typefaces. The Font Software may be modified, altered, or added to, and in particular the designs of "
    "glyphs "
    "or characters in the Fonts may be modified and additional glyphs or characters may be added to the "
    "Fonts, "
    "only if the fonts are renamed to names not containing either the words \"Bitstream\" or the word "
    "\"Vera\". "
    "This License becomes null and void to the extent applicable to Fonts or Font Software that has been "
    "modified and is distributed under the \"Bitstream Vera\" names. The Font Software may be sold as part "
    "of a "
    "larger software package but no copy of one or more of the Font Software typefaces may be sold by "
    "itself. "
    "THE FONT SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING "
    "BUT "
    "NOT LIMITED TO ANY WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT "
    "OF "
    "COPYRIGHT, PATENT, TRADEMARK, OR OTHER RIGHT. IN NO EVENT SHALL BITSTREAM OR THE GNOME FOUNDATION BE "
    "LIABLE "
    "FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, INCLUDING ANY GENERAL, SPECIAL, INDIRECT, INCIDENTAL, OR "
    "CONSEQUENTIAL DAMAGES, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF THE "
    "USE OR "
    "INABILITY TO USE THE FONT SOFTWARE OR FROM OTHER DEALINGS IN THE FONT SOFTWARE. Except as contained in "
    "this "
    "notice, the names of Gnome, the Gnome Foundation, and Bitstream Inc., shall not be used in advertising "
    "or "
    "otherwise to promote the sale, use or other dealings in this Font Software without prior written "
    "authorization from the Gnome Foundation or Bitstream Inc., respectively.\n\n";

} // namespace

// The caller's wrapper number has to follow this numbering: 2 gives "VST3" and 7 "standalone
// application", while a number outside 1 to 7, such as 0, gives "undefined".
juce::String AboutDialogComponent::platformLabel(int wrapperType)
{
    switch (wrapperType)
    {
    case 1:
        return "VST";
    case 2:
        return "VST3";
    case 3:
        return "Audio Unit";
    case 4:
        return "Audio Unit 3";
    case 5:
        return "RTAS";
    case 6:
        return "AAX";
    case 7:
        return "standalone application";
    default:
        return "undefined";
    }
}

// Build time and date come in as arguments instead of being read here, so equal arguments give
// equal text.
juce::String AboutDialogComponent::buildText(int wrapperType, const juce::String& engineVersion,
                                             const juce::String& buildTime, const juce::String& buildDate)
{
    juce::String text;
    text << "Version " << product::versionText << "\n";
    // The interface engine's version is a literal to be edited here, while the audio engine's is
    // passed in.
    text << "Interface engine 3.0.1 \nAudio engine " << engineVersion;
    text << "\nPlatform x86 32-bit " << platformLabel(wrapperType);
    text << "\nBuild time: " << buildTime << " " << buildDate << "\n\n";
    text << product::webSite << "\n" << product::supportAddress << "\n\n";
    // The sign is inserted directly, so this line does not go through the replacement.
    text << copyrightSign << " 2026 " << product::maker << "\n\n";
    text << withCopyrightSigns(acknowledgements);
    text << withCopyrightSigns(luaNotice);
    // These lines have the capital "(C)", which the second pass of withCopyrightSigns() replaces.
    text << withCopyrightSigns(
        xiphNotice("FLAC: Copyright (C) 2000-2009 Josh Coalson, Copyright (C) 2011-2022 "
                   "Xiph.Org Foundation.",
                   "Xiph.org Foundation"));
    text << withCopyrightSigns(
        xiphNotice("Ogg Vorbis: Copyright (c) 1994-2020 Xiph.Org Foundation.", "Xiph.org Foundation"));
    // Appends four complete notices, one for each weight, in the order of the list.
    for (auto* weight : {"Light", "Regular", "Semibold", "Bold"})
        text << withCopyrightSigns(latoNotice(weight));
    text << withCopyrightSigns(veraNotice);
    return text;
}

AboutDialogComponent::AboutDialogComponent(int wrapperType, const juce::String& engineVersion)
{
    // loadLogo() may return null, which is handed on as it is, so SvgComp has to cope with having
    // no drawing, also when asked for its aspect ratio.
    auto svg = std::make_unique<mivo::SvgComp>(loadLogo());
    // The ratio is height over width: 0.5 gives a logo of 250 by 125. The cast drops the fraction,
    // so 0.25 gives 62 and not 62.5.
    svg->setSize(logoWidth, (int)((float)logoWidth * svg->getAspectRatio()));
    // A click on the logo is a click on the box.
    svg->setInterceptsMouseClicks(false, false);
    logo = std::move(svg);

    text = std::make_unique<juce::TextEditor>();
    // Read-only still lets the user select and copy the text.
    text->setReadOnly(true);
    // The second argument turns on word wrap, which the notices need, as some of them are one long
    // line.
    text->setMultiLine(true, true);
    text->setCaretVisible(false);
    // Background and both outlines, focused and not, are transparent, so the text appears to stand
    // directly on the box.
    text->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    text->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    text->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    text->setColour(juce::TextEditor::textColourId, juce::Colours::white);
    // In a TextEditor, font and text colour apply to text added afterwards, so both are set before
    // setText().
    text->setFont(regularFont(1));
    // __TIME__ and __DATE__ are filled in when this source file is compiled, so they tell when it
    // was last built, not when the program was linked. The false keeps the editor from sending a
    // change message.
    text->setText(buildText(wrapperType, engineVersion, __TIME__, __DATE__), false);

    addAndMakeVisible(*text);
    addAndMakeVisible(*logo);
    // A change of size calls resized() at once, which uses both children, so this has to follow
    // their creation.
    setSize(width, height);
}

AboutDialogComponent::~AboutDialogComponent() = default;

juce::String AboutDialogComponent::getText() const
{
    return text->getText();
}

void AboutDialogComponent::resized()
{
    // The x given is that of the logo's right edge: in a box 500 wide, the logo reaches from 240
    // to 490.
    logo->setTopRightPosition(getWidth() - logoInset, logoInset);

    // Counted from the logo's height, without its inset: a logo 100 high ends at 110 and the text
    // starts at 130.
    const auto top = logo->getHeight() + textGapBelowLogo;
    // With that top of 130, a box 300 high leaves 160 for the text. In a box too low for logo and
    // margins the difference would be negative, and jmax() holds it at zero.
    text->setBounds(textLeftMargin, top, getWidth() - textLeftMargin,
                    juce::jmax(0, getHeight() - top - textBottomMargin));
}

void AboutDialogComponent::mouseUp(const juce::MouseEvent&)
{
    // Outside a DialogWindow the click does nothing. Inside one, the 1 becomes the result of the
    // modal state.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(1);
}
