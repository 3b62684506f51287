// The box's stored properties: the 22 keys, both default sets, exact round trips and the text
// form hosts keep as resources.
#include "BoxForm.h"

#include "unitext/FontObject.h"
#include "unitext/PropertyBag.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Lumitext::FontObject;
using Lumitext::PropertyBag;
using Lumitext::UniText;

namespace {

// The 22 property names in the exact order Keys() must return for every bag the box writes.
// EXPECT_EQ compares whole lists, so a change in order fails just as a change in spelling does.
const QStringList kKeys = {
    "Alignment",   "Appearance", "BackColor",    "BorderStyle",  "CaptureEnter", "CaptureEsc",
    "CaptureTab",  "Enabled",    "FileCodepage", "Font",         "ForeColor",    "HideSelection",
    "Locked",      "MaxLength",  "MouseIcon",    "MousePointer", "MultiLine",    "PasswordChar",
    "RightToLeft", "ScrollBars", "Text",         "UseEvents"};

// Writes into an empty bag, so the result holds only what WriteProperties adds.
PropertyBag Written(UniText& box) {
    PropertyBag bag;
    box.WriteProperties(bag);
    return bag;
}

// Reads a bag into a new box and writes that box's properties.
PropertyBag ThroughABox(const PropertyBag& bag) {
    UniText box;
    box.ReadProperties(bag);
    return Written(box);
}

// Copies the raw UTF-16 code units in host byte order, two bytes per unit, so a surrogate pair
// takes four bytes. The tests store Text in this byte form.
QByteArray Utf16Bytes(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

TEST(UniTextBag, WriteReadWriteGivesTheSameBag) {
    UniText fresh;
    fresh.InitProperties();
    const PropertyBag initial = Written(fresh);
    // Starts from the utbContent set and replaces only Text, so the other 21 values in this case
    // come from that set.
    PropertyBag mixed = UniText::StoredSet("utbContent");
    const QString text = QStringLiteral("Grüße, Привет, 你好, שלום \U0001F600\r\nzwei");
    mixed.Write("Text", Utf16Bytes(text));
    const struct {
        const char* name;
        PropertyBag bag;
    } cases[] = {
        {"new box", initial},
        {"empty bag", ThroughABox(PropertyBag())},
        {"utbSubject", UniText::StoredSet("utbSubject")},
        {"utbContent", UniText::StoredSet("utbContent")},
        {"utbSource", UniText::StoredSet("utbSource")},
        {"utbSign", UniText::StoredSet("utbSign")},
        {"mixed text", mixed},
    };
    // Each case must hold exactly the 22 keys. Read-then-write must give the same bag, and a
    // second pass must give the first pass again. A failure prints both text forms one after the
    // other.
    for (const auto& c : cases) {
        EXPECT_EQ(c.bag.Keys(), kKeys) << c.name;
        const PropertyBag once = ThroughABox(c.bag);
        EXPECT_TRUE(once == c.bag) << c.name << "\n"
                                   << once.ToText().toStdString() << c.bag.ToText().toStdString();
        EXPECT_TRUE(ThroughABox(once) == once) << c.name;
    }
    // The mixed bag changed only Text, so Tahoma at 8.25 points comes from the utbContent set.
    UniText box;
    box.ReadProperties(mixed);
    EXPECT_EQ(box.Text(), text);
    EXPECT_EQ(box.FontName(), "Tahoma");
    EXPECT_FLOAT_EQ(box.FontSize(), 8.25f);
}

TEST(UniTextBag, NewBoxAndEmptyBagDifferInCaptureEnterAndMaxLength) {
    UniText fresh;
    fresh.InitProperties();
    const PropertyBag initial = Written(fresh);
    const PropertyBag empty = ThroughABox(PropertyBag());
    for (const QString& key : kKeys) {
        // Compares each key's value from the two bags; exactly two keys may differ.
        const bool differs = !(initial.Read(key) == empty.Read(key));
        EXPECT_EQ(differs, key == "CaptureEnter" || key == "MaxLength") << key.toStdString();
    }
    EXPECT_TRUE(initial.Read("CaptureEnter").toBool());
    EXPECT_FALSE(empty.Read("CaptureEnter").toBool());
    EXPECT_EQ(initial.Read("MaxLength").toInt(), 0);
    EXPECT_EQ(empty.Read("MaxLength").toInt(), -1);
    // An unlimited box read once writes -1 from then on.
    EXPECT_EQ(fresh.MaxLength(), 0);
    // The first write above gave 0. This second write of the same box gives -1, while the getter
    // reports 0 both times.
    EXPECT_EQ(Written(fresh).Read("MaxLength").toInt(), -1);
}

TEST(UniTextBag, ColoursStayUnresolvedAndKeysMatchInAnyCase) {
    PropertyBag lower;
    // Every box key here is spelled in lower case, and the two _Extent keys do not belong to the
    // box.
    lower.Write("backcolor", static_cast<int>(Lumitext::OleColor::ButtonFace));
    lower.Write("multiline", true);
    lower.Write("scrollbars", 2);
    lower.Write("captureenter", true);
    lower.Write("text", Utf16Bytes("a\r\nb"));
    lower.Write("_ExtentX", 2646);
    lower.Write("_ExtentY", 529);
    UniText box;
    box.ReadProperties(lower);
    EXPECT_TRUE(box.MultiLine());
    EXPECT_EQ(box.ScrollBars(), 2);
    EXPECT_TRUE(box.CaptureEnter());
    EXPECT_EQ(box.Text(), "a\r\nb");
    EXPECT_EQ(box.BackColor(), Lumitext::OleColor::ButtonFace);
    // Writing into a copy of the read bag overwrites the five matched entries in place. The 7 keys
    // already there plus the 17 box keys not yet present give the 24 checked below.
    PropertyBag written = lower;
    box.WriteProperties(written);
    // ButtonFace is written back as its system-colour value, not as a resolved RGB.
    EXPECT_EQ(written.Read("BackColor").toInt(), static_cast<int>(0x8000000F));
    // The container's own keys stay where they were; the box's keys keep the stored spelling.
    EXPECT_EQ(written.Read("_extentx").toInt(), 2646);
    EXPECT_EQ(written.Read("_ExtentY").toInt(), 529);
    EXPECT_EQ(written.Keys().mid(0, 7),
              QStringList({"backcolor", "multiline", "scrollbars", "captureenter", "text",
                           "_ExtentX", "_ExtentY"}));
    EXPECT_EQ(written.Count(), 24);
}

TEST(UniTextBag, UnreadableValuesKeepTheDefault) {
    PropertyBag bag;
    // "thick" does not convert to an integer, so BorderStyle keeps 0. The string "1" converts to
    // true, and a QString Text is taken as it is instead of as UTF-16 bytes.
    bag.Write("BorderStyle", QStringLiteral("thick"));
    bag.Write("MultiLine", QStringLiteral("1"));
    bag.Write("Text", QStringLiteral("as text"));
    UniText box;
    box.ReadProperties(bag);
    EXPECT_EQ(box.BorderStyle(), 0) << "a value that does not convert is skipped";
    EXPECT_TRUE(box.MultiLine());
    EXPECT_EQ(box.Text(), "as text");
}

TEST(UniTextBag, TextFormRoundTripsExactly) {
    PropertyBag bag = UniText::StoredSet("utbSource");
    bag.Write("Text", Utf16Bytes(QStringLiteral("tab\there\\u0041\nline")));
    bag.Write("PasswordChar", QString(QString(QChar(0xD800)) + "\t\\"));
    bag.Write("Key with\ttab", 1.5);
    bag.Write("r4", 0.1f);
    FontObject font;
    font.Name = "Odd\\Name\t1";
    font.Size = 9.75;
    font.Weight = 700;
    font.Bold = true;
    font.Charset = 204;
    bag.Write("Font", QVariant::fromValue(font));
    const QString text = bag.ToText();
    const auto back = PropertyBag::FromText(text);
    ASSERT_TRUE(back.has_value());
    // Parsing gives an equal bag, and writing that bag again gives the identical string, so each
    // bag has only one text form.
    EXPECT_TRUE(*back == bag);
    EXPECT_EQ(back->ToText(), text);
    // The lower-case "font" finds "Font", and the Charset of 204 survives the round trip.
    EXPECT_EQ(back->Read("font").value<FontObject>().Charset, 204);
    // The four rejected lines have a non-numeric i4 value, a type field that is not known, a
    // backslash before q, and an empty key. Any one of them makes FromText return nothing rather
    // than a partial bag.
    for (const char* broken : {"Key\ti4\tx\n", "Key\tnope\t1\n", "Key\tstr\t\\q\n", "\ti4\t1\n"})
        EXPECT_FALSE(PropertyBag::FromText(broken).has_value()) << broken;
}

TEST(UniTextBag, EditorPlacedInsideTheBorder) {
    const struct {
        int appearance;
        QRect editor;
    } cases[] = {{Lumitext::Appearance::Classic3D, QRect(2, 2, 96, 16)},
                 {Lumitext::Appearance::Windows3D, QRect(0, 0, 100, 20)}};
    // With Classic3D a 100x20 box places its editor 2 pixels in on each side, at (2,2) and 96x16.
    // With Windows3D the editor fills the box.
    for (const auto& c : cases) {
        PropertyBag bag = UniText::StoredSet("utbSubject");
        bag.Write("Appearance", c.appearance);
        QWidget form;
        UniText box(&form);
        box.ReadProperties(bag);
        box.setGeometry(5, 5, 100, 20);
        form.show();
        EXPECT_EQ(box.EditGeometry(), c.editor) << c.appearance;
    }
    BoxForm form(false, 0, QSize(100, 20));
    // BorderStyle 1 insets the editor by 1 pixel on each side: 100x20 gives 98x18 at (1,1).
    form.box->BorderStyle(1);
    EXPECT_EQ(form.box->EditGeometry(), QRect(1, 1, 98, 18));
}

TEST(UniTextBag, DesignModeReportsChangesAndScaleUnits) {
    FixedHost host;
    host.userMode = std::nullopt; // a form that cannot tell counts as being designed
    UniText designed(nullptr, &host);
    QSignalSpy changed(&designed, &UniText::PropertyChanged);
    designed.InitProperties();
    designed.CaptureTab(true);
    designed.FontBold(true);
    designed.UseEvents(false);
    // InitProperties and UseEvents(false) emit nothing here, and FontBold reports under the name
    // "Font", not FontBold.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), "CaptureTab");
    EXPECT_EQ(changed.at(1).at(0).toString(), "Font");

    // A default FixedHost counts as a running form, where setters emit no PropertyChanged.
    FixedHost running;
    UniText box(nullptr, &running);
    QSignalSpy quiet(&box, &UniText::PropertyChanged);
    box.InitProperties();
    box.CaptureTab(true);
    EXPECT_EQ(quiet.count(), 0);
    running.units = "User";
    // AmbientChanged compares the name case-sensitively, so only "ScaleUnits" with units "User"
    // increments the host's twipsSwitches.
    box.AmbientChanged("scaleunits");
    EXPECT_EQ(running.twipsSwitches, 0) << "the name is matched exactly";
    box.AmbientChanged("ScaleUnits");
    EXPECT_EQ(running.twipsSwitches, 1);
}
