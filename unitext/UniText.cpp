/*
 * A text box widget that hosts a replaceable InnerEditor and keeps the host-facing properties in
 * its own fields. Properties come from InitProperties, ReadProperties or the setters. Setters that
 * change the editor's style rebuild it through CreateEditWindow, which carries the text,
 * selection, scroll positions and focus across; other setters apply colors, fonts or layout in
 * place. While no editor exists, Text reads m_Text. Text changes reach the host as Update and
 * Change unless m_SilentText or UseEvents silences them.
 */
#include "unitext/UniText.h"

#include "unitext/AmbientHost.h"
#include "unitext/EditEventFilter.h"
#include "unitext/InnerEditor.h"
#include "unitext/OleColor.h"
#include "unitext/ScaleUnits.h"
#include "unitext/TextFileBytes.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/StoredFile.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <qdrawutil.h>

namespace Lumitext {
namespace {

// Each editor created gets the next number as m_hWndEdit, so every rebuild gives the box a new
// value.
int g_NextEditorId = 0;

QChar FirstChar(const QString& text) {
    return text.isEmpty() ? QChar() : text.at(0);
}

// The Both value counts for either orientation; None gives no bar in either.
bool HasBar(int scrollBars, Qt::Orientation orientation) {
    if (orientation == Qt::Horizontal)
        return scrollBars == ScrollBarsValue::Horizontal || scrollBars == ScrollBarsValue::Both;
    return scrollBars == ScrollBarsValue::Vertical || scrollBars == ScrollBarsValue::Both;
}

} // namespace

// Without a host, the box makes and owns a RunningFormHost. A host that is passed in is only
// pointed to.
UniText::UniText(QWidget* parent, AmbientHost* host)
    : QWidget(parent), m_OwnHost(host ? nullptr : new RunningFormHost), m_Host(host),
      m_Filter(std::make_unique<EditEventFilter>(*this)) {
    if (!m_Host)
        m_Host = m_OwnHost.get();
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
}

UniText::~UniText() {
    // The current text is saved to m_Text, and the filter is removed from both the widget and the
    // surface before the editor is deleted.
    if (m_Editor) {
        m_Text = Text();
        m_Editor->Widget()->removeEventFilter(m_Filter.get());
        m_Editor->Surface()->removeEventFilter(m_Filter.get());
        delete m_Editor;
    }
}

// ---- life cycle ----

void UniText::BeginProperties() {
    // A host that gives no user mode is treated as design mode, the only mode in which Notify
    // reports property changes.
    const std::optional<bool> userMode = m_Host->UserMode();
    m_DesignMode = !userMode.value_or(false);
    m_ScaleMode = ScaleUnits::ScaleModeOf(*m_Host);
}

// Defaults for a new box; fields not set here keep their member initial values. The editor is
// built last so that it takes these settings.
void UniText::InitProperties() {
    BeginProperties();
    m_Appearance = Appearance::Classic3D;
    m_BorderStyle = BorderStyle::ThreeD;
    m_CaptureEnter = true;
    m_Enabled = true;
    m_Codepage = FileCodepage::SystemCodepage;
    m_FileCodepage = FileCodepage::SystemCodepage;
    m_Font = FontObject::FromQFont(m_Host->Font());
    m_ForeColor = OleColor::WindowText;
    m_HideSelection = true;
    m_MultiLine = false;
    m_ScrollBars = ScrollBarsValue::None;
    m_UseEvents = true;
    ApplyColors();
    CreateEditWindow();
}

void UniText::ReadProperties(const PropertyBag& bag) {
    BeginProperties();
    // A stored value that does not convert leaves the field unchanged. The fallback stands in only
    // for an absent key.
    const auto readInt = [&bag](const char* key, int fallback, int& field) {
        bool ok = false;
        const int value = bag.Read(QLatin1String(key), fallback).toInt(&ok);
        if (ok)
            field = value;
    };
    const auto readBool = [&bag](const char* key, bool fallback, bool& field) {
        const QVariant value = bag.Read(QLatin1String(key), fallback);
        if (value.canConvert<bool>())
            field = value.toBool();
    };
    readInt("Alignment", 0, m_Alignment);
    readInt("Appearance", 0, m_Appearance);
    int back = static_cast<int>(OleColor::WindowBackground);
    // back is both the fallback and the target, so an absent or unreadable BackColor gives the
    // system window background.
    readInt("BackColor", back, back);
    m_BackColor = static_cast<quint32>(back);
    readInt("BorderStyle", BorderStyle::ThreeD, m_BorderStyle);
    // A stored set without CaptureEnter gives false, unlike the true that InitProperties sets for
    // a new box.
    readBool("CaptureEnter", false, m_CaptureEnter);
    readBool("CaptureEsc", false, m_CaptureEsc);
    readBool("CaptureTab", false, m_CaptureTab);
    readBool("Enabled", true, m_Enabled);
    // The widget is enabled here directly because the Enabled setter returns early when there is
    // no editor.
    setEnabled(m_Enabled);
    readInt("FileCodepage", 0, m_FileCodepage);
    // The stored file code page also becomes the working code page that LoadFile and SaveFile use.
    m_Codepage = m_FileCodepage;
    const QVariant font = bag.Read(QStringLiteral("Font"));
    // Only a stored FontObject is taken; any other value falls back to the host's font.
    if (font.metaType() == QMetaType::fromType<FontObject>())
        m_Font = font.value<FontObject>();
    else
        m_Font = FontObject::FromQFont(m_Host->Font());
    int fore = static_cast<int>(OleColor::WindowText);
    readInt("ForeColor", fore, fore);
    m_ForeColor = static_cast<quint32>(fore);
    readBool("HideSelection", true, m_HideSelection);
    readBool("Locked", false, m_Locked);
    readInt("MaxLength", -1, m_MaxLength);
    m_MouseIcon = bag.Read(QStringLiteral("MouseIcon")).toByteArray();
    readInt("MousePointer", 0, m_MousePointer);
    readBool("MultiLine", false, m_MultiLine);
    m_PasswordChar = bag.Read(QStringLiteral("PasswordChar"), QString()).toString();
    readBool("RightToLeft", false, m_RightToLeft);
    readInt("ScrollBars", 0, m_ScrollBars);
    const QVariant text = bag.Read(QStringLiteral("Text"), QByteArray());
    // A QString value is taken as it is. Otherwise the bytes are read as UTF-16 in host byte
    // order, two per character, so an odd final byte is dropped: 7 bytes give 3 characters.
    if (text.metaType() == QMetaType::fromType<QString>()) {
        m_Text = text.toString();
    } else {
        m_TextBytes = text.toByteArray();
        m_Text = QString(reinterpret_cast<const QChar*>(m_TextBytes.constData()),
                         m_TextBytes.size() / 2);
    }
    readBool("UseEvents", true, m_UseEvents);
    // Colors and the cursor are applied before the editor exists, and CreateEditWindow applies
    // colors again once it does.
    ApplyColors();
    ApplyMousePointer();
    CreateEditWindow();
}

void UniText::WriteProperties(PropertyBag& bag) {
    // Text is written as UTF-16 bytes, the form that ReadProperties reads back, and m_TextBytes
    // keeps that copy.
    const QString text = Text();
    m_TextBytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    bag.Write(QStringLiteral("Alignment"), m_Alignment);
    bag.Write(QStringLiteral("Appearance"), m_Appearance);
    // Colors are written as signed ints. A value with the top bit set reads back through the same
    // cast to quint32 with its bits unchanged.
    bag.Write(QStringLiteral("BackColor"), static_cast<int>(m_BackColor));
    bag.Write(QStringLiteral("BorderStyle"), m_BorderStyle);
    bag.Write(QStringLiteral("CaptureEnter"), m_CaptureEnter);
    bag.Write(QStringLiteral("CaptureEsc"), m_CaptureEsc);
    bag.Write(QStringLiteral("CaptureTab"), m_CaptureTab);
    bag.Write(QStringLiteral("Enabled"), m_Enabled);
    bag.Write(QStringLiteral("FileCodepage"), m_FileCodepage);
    bag.Write(QStringLiteral("Font"), QVariant::fromValue(m_Font));
    bag.Write(QStringLiteral("ForeColor"), static_cast<int>(m_ForeColor));
    bag.Write(QStringLiteral("HideSelection"), m_HideSelection);
    bag.Write(QStringLiteral("Locked"), m_Locked);
    bag.Write(QStringLiteral("MaxLength"), m_MaxLength);
    bag.Write(QStringLiteral("MouseIcon"), m_MouseIcon);
    // MousePointer is written as a 16-bit value, the same type StoredSet uses.
    bag.Write(QStringLiteral("MousePointer"),
              QVariant::fromValue(static_cast<qint16>(m_MousePointer)));
    bag.Write(QStringLiteral("MultiLine"), m_MultiLine);
    bag.Write(QStringLiteral("PasswordChar"), m_PasswordChar);
    bag.Write(QStringLiteral("RightToLeft"), m_RightToLeft);
    bag.Write(QStringLiteral("ScrollBars"), m_ScrollBars);
    bag.Write(QStringLiteral("Text"), m_TextBytes);
    bag.Write(QStringLiteral("UseEvents"), m_UseEvents);
}

// Builds the stored property set for a named instance. utbSource gets Courier New at 9.75 and
// every other name gets Tahoma at 8.25. Every name except utbSubject is multi-line with a vertical
// bar.
PropertyBag UniText::StoredSet(const QString& instance) {
    const bool source = instance.compare(QLatin1String("utbSource"), Qt::CaseInsensitive) == 0;
    const bool multiLine = instance.compare(QLatin1String("utbSubject"), Qt::CaseInsensitive) != 0;
    FontObject font;
    font.Name = source ? QStringLiteral("Courier New") : QStringLiteral("Tahoma");
    font.Size = source ? 9.75 : 8.25;
    PropertyBag bag;
    bag.Write(QStringLiteral("Alignment"), 0);
    bag.Write(QStringLiteral("Appearance"), 0);
    bag.Write(QStringLiteral("BackColor"), static_cast<int>(OleColor::WindowBackground));
    bag.Write(QStringLiteral("BorderStyle"), 2);
    bag.Write(QStringLiteral("CaptureEnter"), true);
    bag.Write(QStringLiteral("CaptureEsc"), false);
    bag.Write(QStringLiteral("CaptureTab"), false);
    bag.Write(QStringLiteral("Enabled"), true);
    bag.Write(QStringLiteral("FileCodepage"), 0);
    bag.Write(QStringLiteral("Font"), QVariant::fromValue(font));
    bag.Write(QStringLiteral("ForeColor"), static_cast<int>(OleColor::WindowText));
    bag.Write(QStringLiteral("HideSelection"), false);
    bag.Write(QStringLiteral("Locked"), false);
    bag.Write(QStringLiteral("MaxLength"), -1);
    bag.Write(QStringLiteral("MouseIcon"), QByteArray());
    bag.Write(QStringLiteral("MousePointer"), QVariant::fromValue<qint16>(0));
    bag.Write(QStringLiteral("MultiLine"), multiLine);
    bag.Write(QStringLiteral("PasswordChar"), QString());
    bag.Write(QStringLiteral("RightToLeft"), false);
    bag.Write(QStringLiteral("ScrollBars"), multiLine ? ScrollBarsValue::Vertical : 0);
    bag.Write(QStringLiteral("Text"), QByteArray());
    bag.Write(QStringLiteral("UseEvents"), true);
    return bag;
}

void UniText::AmbientChanged(const QString& propertyName) {
    // Only a change to ScaleUnits matters here. The scale mode is read again, and a "User" unit
    // switches the host to twips.
    if (propertyName == u"ScaleUnits")
        m_ScaleMode = ScaleUnits::ScaleModeOf(*m_Host);
}

void UniText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_ClientRect = QRect(0, 0, width(), height());
    Layout();
}

void UniText::Layout() {
    if (!m_Editor)
        return;
    // In Classic3D the box paints its own border, so the editor is inset on each side by the
    // BorderStyle value clamped to 0..2. For example, 2 on a 100x20 box puts the editor at (2,2)
    // with size 96x16. Otherwise the editor fills the box.
    if (m_Appearance == Appearance::Classic3D) {
        const int b = std::clamp(m_BorderStyle, 0, 2);
        m_Editor->Widget()->setGeometry(b, b, std::max(0, width() - 2 * b),
                                        std::max(0, height() - 2 * b));
    } else {
        m_Editor->Widget()->setGeometry(0, 0, width(), height());
    }
    update();
}

void UniText::paintEvent(QPaintEvent*) {
    // Only Classic3D draws a frame here; Windows3D leaves the frame to the editor through
    // OwnFrame.
    if (m_Appearance != Appearance::Classic3D || m_BorderStyle == BorderStyle::NoBorder)
        return;
    QPainter painter(this);
    const QRect area = rect();
    // Flat3D gets a one-pixel sunken panel, and any other style gets the Windows-style panel.
    if (m_BorderStyle == BorderStyle::Flat3D)
        qDrawShadePanel(&painter, area, palette(), true, 1);
    else
        qDrawWinPanel(&painter, area, palette(), true);
}

// ---- the inner editor ----

void UniText::CreateEditWindow() {
    int horizontal = 0;
    int vertical = 0;
    int start = 0;
    int end = 0;
    bool hadFocus = false;
    // The old editor's scroll values, selection, text and focus are captured before the new editor
    // exists.
    InnerEditor* old = m_Editor;
    if (old) {
        horizontal = ScrollHorizontal();
        vertical = ScrollVertical();
        GetSel(start, end);
        m_Text = Text();
        hadFocus = old->Widget()->hasFocus();
        old->Widget()->removeEventFilter(m_Filter.get());
        old->Surface()->removeEventFilter(m_Filter.get());
        // Disconnecting the old editor keeps its signals from reaching the box while it waits for
        // deletion.
        disconnect(old, nullptr, this, nullptr);
    }

    EditorStyle style;
    style.MultiLine = m_MultiLine;
    style.Alignment = m_Alignment;
    style.ScrollBars = m_ScrollBars;
    style.Locked = m_Locked;
    style.PasswordChar = FirstChar(m_PasswordChar);
    style.RightToLeft = m_RightToLeft;
    style.HideSelection = m_HideSelection;
    style.OwnFrame = m_Appearance == Appearance::Windows3D;
    style.BorderStyle = m_BorderStyle;
    m_Editor = InnerEditor::Create(style, this);
    m_hWndEdit = ++g_NextEditorId;
    {
        // Loading the text into a fresh editor is silenced, so a rebuild raises no Change.
        const QScopedValueRollback silent(m_SilentText, true);
        m_Editor->SetText(m_Text);
    }
    m_Editor->SetLimit(m_MaxLength);
    connect(m_Editor, &InnerEditor::TextChanged, this, &UniText::OnEditorTextChanged);
    connect(m_Editor, &InnerEditor::BarScrolled, this,
            [this](int direction) { Q_EMIT Scroll(direction); });
    m_Editor->Widget()->installEventFilter(m_Filter.get());
    // The surface is filtered separately only when it is a different widget, so one object never
    // gets the filter twice.
    if (m_Editor->Surface() != m_Editor->Widget())
        m_Editor->Surface()->installEventFilter(m_Filter.get());
    m_Editor->Surface()->setMouseTracking(true);
    setFocusProxy(m_Editor->Widget());
    ApplyColors();
    Layout();
    m_Editor->Widget()->show();
    FontHandler();
    if (hadFocus)
        m_Editor->Widget()->setFocus();
    // The old editor is retired only after the new one is shown and focused, and the event loop
    // deletes it later.
    if (old)
        RetireEditor(old);

    // Zero is the default, so a selection of 0..0 and zero scroll values are not restored. A
    // selection from 0 to a nonzero end still is.
    if (start != 0 || end != 0)
        SetSel(start, end);
    if (horizontal != 0)
        ScrollHorizontal(horizontal);
    if (vertical != 0)
        ScrollVertical(vertical);
}

// An editor may be replaced from inside one of its own event handlers, so it goes later.
void UniText::RetireEditor(InnerEditor* editor) {
    editor->Widget()->hide();
    editor->deleteLater();
}

QWidget* UniText::EditWidget() const {
    return m_Editor ? m_Editor->Widget() : nullptr;
}

QRect UniText::EditGeometry() const {
    return m_Editor ? m_Editor->Widget()->geometry() : QRect();
}

void UniText::ApplyColors() {
    // The box's Window color takes the back color, so the area around an inset editor matches the
    // editor.
    const QPalette system = QApplication::palette(this);
    const QColor back = OleColor::Resolve(m_BackColor, system);
    const QColor fore = OleColor::Resolve(m_ForeColor, system);
    QPalette own = system;
    own.setColor(QPalette::Window, back);
    setPalette(own);
    setAutoFillBackground(true);
    if (!m_Editor)
        return;
    QPalette edit = m_Editor->Widget()->palette();
    // Only the Active and Inactive groups are recolored; the Disabled group keeps the system
    // colors.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        edit.setColor(group, QPalette::Base, back);
        edit.setColor(group, QPalette::Text, fore);
    }
    if (m_HideSelection) { // an unfocused box shows no selection
        edit.setColor(QPalette::Inactive, QPalette::Highlight, back);
        edit.setColor(QPalette::Inactive, QPalette::HighlightedText, fore);
    }
    m_Editor->Widget()->setPalette(edit);
    update();
}

void UniText::ApplyMousePointer() {
    constexpr int custom = 99;
    QPixmap icon;
    // A cursor is set only for pointer value 99 with icon bytes that load as a picture; any other
    // case restores the default cursor.
    if (m_MousePointer == custom && icon.loadFromData(m_MouseIcon))
        setCursor(QCursor(icon));
    else
        unsetCursor();
}

void UniText::FontHandler() {
    if (!m_Editor)
        return;
    m_Editor->Widget()->setFont(m_Font.ToQFont());
    Q_EMIT FontChanged();
}

void UniText::Notify(const QString& name) {
    if (m_DesignMode)
        Q_EMIT PropertyChanged(name);
}

void UniText::OnEditorTextChanged() {
    // m_SilentText covers text loaded by code, and UseEvents off suppresses both signals.
    if (m_SilentText || !m_UseEvents)
        return;
    Q_EMIT Update();
    Q_EMIT Change();
}

void UniText::MoveFocus(bool next) {
    focusNextPrevChild(next);
}

float UniText::ScaleX(int pixels) const {
    return ScaleUnits::FromPixels(pixels, m_ScaleMode, logicalDpiX(), true);
}

float UniText::ScaleY(int pixels) const {
    return ScaleUnits::FromPixels(pixels, m_ScaleMode, logicalDpiY(), false);
}

// ---- properties ----

void UniText::Alignment(int value) {
    // On a single-line box an alignment change is ignored, and the stored value stays as it was.
    if (value == m_Alignment || !m_MultiLine)
        return;
    m_Alignment = value;
    CreateEditWindow();
    Notify(QStringLiteral("Alignment"));
}

void UniText::Appearance(int value) {
    // Appearance rebuilds on every call, because OwnFrame in the editor style depends on it, and
    // it raises no PropertyChanged.
    m_Appearance = value;
    CreateEditWindow();
}

void UniText::BackColor(quint32 value) {
    m_BackColor = value;
    ApplyColors();
    Notify(QStringLiteral("BackColor"));
}

void UniText::BorderStyle(int value) {
    m_BorderStyle = value;
    Notify(QStringLiteral("BorderStyle"));
    // In Windows3D the editor draws the border, so only a rebuild can change it; in Classic3D a
    // new layout and repaint are enough.
    if (m_Appearance == Appearance::Windows3D)
        CreateEditWindow();
    else
        Layout();
}

void UniText::CaptureEnter(bool value) {
    m_CaptureEnter = value;
    Notify(QStringLiteral("CaptureEnter"));
}

void UniText::CaptureEsc(bool value) {
    m_CaptureEsc = value;
    Notify(QStringLiteral("CaptureEsc"));
}

void UniText::CaptureTab(bool value) {
    m_CaptureTab = value;
    Notify(QStringLiteral("CaptureTab"));
}

void UniText::Enabled(bool value) {
    // Without an editor the new value is not stored, so m_Enabled keeps what was read.
    if (value == m_Enabled || !m_Editor)
        return;
    setEnabled(value);
    m_Enabled = value;
    Notify(QStringLiteral("Enabled"));
}

void UniText::FileCodepage(int value) {
    m_FileCodepage = value;
    m_Codepage = value;
    Notify(QStringLiteral("FileCodepage"));
}

void UniText::Font(const QFont& font) {
    // The charset of the current font is carried over when the QFont is converted.
    StoredFont(FontObject::FromQFont(font, m_Font.Charset));
}

void UniText::StoredFont(const FontObject& font) {
    m_Font = font;
    Notify(QStringLiteral("Font"));
    FontHandler();
}

void UniText::FontBold(bool value) {
    m_Font.Bold = value;
    m_Font.Weight = value ? QFont::Bold : QFont::Normal;
    Notify(QStringLiteral("Font"));
    FontHandler();
}

void UniText::FontItalic(bool value) {
    m_Font.Italic = value;
    Notify(QStringLiteral("Font"));
    FontHandler();
}

void UniText::FontName(const QString& value) {
    m_Font.Name = value;
    Notify(QStringLiteral("Font"));
    FontHandler();
}

void UniText::FontSize(float value) {
    m_Font.Size = value;
    Notify(QStringLiteral("Font"));
    FontHandler();
}

void UniText::FontStrikethru(bool value) {
    m_Font.Strikethrough = value;
    Notify(QStringLiteral("Font"));
    FontHandler();
}

void UniText::FontUnderline(bool value) {
    m_Font.Underline = value;
    Notify(QStringLiteral("Font"));
    FontHandler();
}

void UniText::ForeColor(quint32 value) {
    m_ForeColor = value;
    ApplyColors();
    Notify(QStringLiteral("ForeColor"));
}

void UniText::HideSelection(bool value) {
    if (value == m_HideSelection)
        return;
    m_HideSelection = value;
    CreateEditWindow();
    Notify(QStringLiteral("HideSelection"));
}

void UniText::Locked(bool value) {
    if (value == m_Locked)
        return;
    m_Locked = value;
    CreateEditWindow();
    Notify(QStringLiteral("Locked"));
}

// The limit is read back from the editor. Both 0x7FFFFFFE and -1 mean no limit and are reported as
// 0, the value that sets no limit.
int UniText::MaxLength() {
    if (m_Editor)
        m_MaxLength = m_Editor->Limit();
    if (m_MaxLength == 0x7FFFFFFE || m_MaxLength == -1) {
        m_MaxLength = -1;
        return 0;
    }
    return m_MaxLength;
}

void UniText::MaxLength(int value) {
    // 0 is stored as -1, so MaxLength(0) followed by a read gives 0 back.
    m_MaxLength = value == 0 ? -1 : value;
    if (m_Editor)
        m_Editor->SetLimit(m_MaxLength);
    Notify(QStringLiteral("MaxLength"));
}

bool UniText::Modified() const {
    return m_Editor && m_Editor->Modified();
}

void UniText::Modified(bool value) {
    if (m_Editor)
        m_Editor->SetModified(value);
}

void UniText::MouseIcon(const QByteArray& picture) {
    m_MouseIcon = picture;
    ApplyMousePointer();
    Notify(QStringLiteral("MouseIcon"));
}

void UniText::MousePointer(int value) {
    m_MousePointer = static_cast<qint16>(value);
    ApplyMousePointer();
    Notify(QStringLiteral("MousePointer"));
}

void UniText::MultiLine(bool value) {
    if (value == m_MultiLine)
        return;
    m_MultiLine = value;
    CreateEditWindow();
    Notify(QStringLiteral("MultiLine"));
}

void UniText::PasswordChar(const QString& value) {
    const QChar wanted = FirstChar(value);
    // Only the first character is used, so "**" sets '*'. Going from no password character to one,
    // or back, rebuilds the editor. Changing one character to another is applied in place, and no
    // PropertyChanged is raised in any case.
    if (!value.isEmpty() && QString(wanted) != m_PasswordChar) {
        const bool wasEmpty = m_PasswordChar.isEmpty();
        m_PasswordChar = wanted;
        if (wasEmpty)
            CreateEditWindow();
        else if (m_Editor)
            m_Editor->SetPasswordChar(wanted);
    } else if (value.isEmpty() && !m_PasswordChar.isEmpty()) {
        m_PasswordChar.clear();
        CreateEditWindow();
    }
}

void UniText::RightToLeft(bool value) {
    if (value == m_RightToLeft)
        return;
    m_RightToLeft = value;
    CreateEditWindow();
    Notify(QStringLiteral("RightToLeft"));
}

void UniText::ScrollBars(int value) {
    if (value == m_ScrollBars)
        return;
    m_ScrollBars = value;
    // ScrollBars rebuilds the editor but raises no PropertyChanged.
    CreateEditWindow();
}

int UniText::ScrollHorizontal() const {
    QScrollBar* bar =
        m_Editor && HasBar(m_ScrollBars, Qt::Horizontal) ? m_Editor->Bar(Qt::Horizontal) : nullptr;
    return bar ? bar->value() : 0;
}

int UniText::ScrollVertical() const {
    QScrollBar* bar =
        m_Editor && HasBar(m_ScrollBars, Qt::Vertical) ? m_Editor->Bar(Qt::Vertical) : nullptr;
    return bar ? bar->value() : 0;
}

namespace {

// Moves a bar now and again once the editor has laid its text out, then reports the scroll,
// as a posted scroll message would.
void MoveBar(UniText& box, QScrollBar* bar, int value, int direction,
             void (UniText::*scroll)(int)) {
    bar->setValue(value);
    // The timer is parented to the bar, so the callback does not run once the bar is gone. It
    // holds the box by reference.
    QTimer::singleShot(0, bar, [&box, bar, value, direction, scroll] {
        if (bar->value() != value)
            bar->setValue(value);
        Q_EMIT(box.*scroll)(direction);
    });
}

} // namespace

void UniText::ScrollHorizontal(int value) {
    // Values outside 0..32767 are ignored, as are orientations the style shows no bar for.
    if (!m_Editor || !HasBar(m_ScrollBars, Qt::Horizontal) || value < 0 || value >= 32768)
        return;
    if (QScrollBar* bar = m_Editor->Bar(Qt::Horizontal))
        MoveBar(*this, bar, value, ScrollDirection::Horizontal, &UniText::Scroll);
}

void UniText::ScrollVertical(int value) {
    if (!m_Editor || !HasBar(m_ScrollBars, Qt::Vertical) || value < 0 || value >= 32768)
        return;
    if (QScrollBar* bar = m_Editor->Bar(Qt::Vertical))
        MoveBar(*this, bar, value, ScrollDirection::Vertical, &UniText::Scroll);
}

QString UniText::SelText() const {
    return m_Editor ? m_Editor->SelText() : QString();
}

void UniText::SelText(const QString& value) {
    if (m_Editor)
        m_Editor->ReplaceSel(value);
}

QString UniText::Text() const {
    return m_Editor ? m_Editor->Text() : m_Text;
}

// Code that sets a multi-line box's text (a signature shown, a source view filled) is not an
// edit: only a single-line box reports it as a change.
void UniText::Text(const QString& value) {
    if (!m_Editor) {
        m_Text = value;
        return;
    }
    // The rollback restores m_SilentText after SetText, so only this one call is silenced.
    const QScopedValueRollback silent(m_SilentText, m_MultiLine);
    m_Editor->SetText(value);
}

std::optional<PreparedText::Style> UniText::PreparedStyle() const {
    return m_Editor ? m_Editor->PreparedStyle() : std::nullopt;
}

bool UniText::TakePrepared(std::unique_ptr<QTextDocument>& document) {
    if (!m_Editor)
        return false;
    // Handing a document over in either direction changes the text without raising Change.
    const QScopedValueRollback silent(m_SilentText, true);
    return m_Editor->TakePrepared(document);
}

std::unique_ptr<QTextDocument> UniText::GiveDocument() {
    if (!m_Editor)
        return nullptr;
    const QScopedValueRollback silent(m_SilentText, true);
    return m_Editor->GiveDocument();
}

// ---- methods ----

bool UniText::CanUndo() const {
    return m_Editor && m_Editor->CanUndo();
}

void UniText::ClearUndo() {
    if (m_Editor)
        m_Editor->ClearUndo();
}

int UniText::FirstVisibleLine() const {
    return m_Editor ? m_Editor->FirstVisibleLine() : 0;
}

QString UniText::GetLine(int line, int maxLength) const {
    if (maxLength < 1 || !m_Editor)
        return {};
    // Lines count from 1, and 0 means the line that LineFromChar(-1) gives. A negative line counts
    // back from the end: -1 with 5 lines gives index 3. A negative line whose size is at or beyond
    // the count gives an empty string.
    const int count = m_Editor->LineCount();
    int index = 0;
    if (line >= 1 && line <= count)
        index = line - 1;
    else if (line == 0)
        index = m_Editor->LineFromChar(-1);
    else if (line < 0 && -line < count)
        index = count + line - 1;
    else
        return {};
    return m_Editor->LineText(index).left(maxLength);
}

void UniText::GetSel(int& selStart, int& selEnd) const {
    if (m_Editor)
        m_Editor->GetSel(selStart, selEnd);
}

int UniText::LastVisibleLine() const {
    if (!m_Editor)
        return 0;
    // The character at the text area's bottom-right gives the last visible line. A negative
    // position gives 0.
    const int position = m_Editor->CharAtBottomRight();
    return position < 0 ? 0 : m_Editor->LineFromChar(position);
}

int UniText::Length() const {
    return m_Editor ? m_Editor->Length() : 0;
}

int UniText::Line(int selection) const {
    if (!m_Editor)
        return 0;
    if (selection == SelectionPosition::SelectionStart)
        return m_Editor->LineFromChar(-1);
    int start = 0;
    int end = 0;
    // Any value other than SelectionStart gives the line of the selection end.
    m_Editor->GetSel(start, end);
    return m_Editor->LineFromChar(end);
}

int UniText::LineHeight() const {
    if (!m_Editor)
        return 0;
    const int position = m_Editor->CharAtBottomRight();
    if (position < 0)
        return 0;
    // The height is the text area's height divided by the number of lines from the first visible
    // line to the bottom-right one; 160 pixels over 10 lines gives 16. The result is 0 when there
    // are no such lines, or when the height is negative or over 255.
    const int lines = m_Editor->LineFromChar(position) - m_Editor->FirstVisibleLine();
    if (lines == 0)
        return 0;
    const int height = m_Editor->TextAreaHeight() / lines;
    return height > 255 || height < 0 ? 0 : height;
}

int UniText::Lines() const {
    return m_Editor ? m_Editor->LineCount() : 0;
}

bool UniText::LoadFile(const QString& filename, int ifNoByteOrderMark) {
    if (filename.isEmpty())
        return false;
    // A pipe or device named here is refused, never waited on.
    QFile file;
    if (!Platform::StoredFile::Open(filename, Platform::StoredFile::Kind::Copied, file))
        return false;
    const QByteArray bytes = file.readAll();
    // A read error fails the load before the box's text changes.
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();
    // A code page the box cannot read is a failed load, not an emptied box.
    const bool autodetect = ifNoByteOrderMark == AutoBom::AutodetectForUtf8;
    if (!TextFileBytes::Readable(bytes, autodetect, m_Codepage))
        return false;
    // m_BOM becomes the mark found, or NoBomUtf8 when sniffing chose UTF-8; an empty file leaves
    // it unchanged.
    const QString text = TextFileBytes::Decode(bytes, autodetect, m_Codepage, m_BOM);
    // The load goes through the Text setter, so a single-line box raises Change and a multi-line
    // one does not.
    Text(text);
    return true;
}

// Written beside the target and renamed over it, so a failed write leaves an existing file
// as it was and is reported as a failure.
bool UniText::SaveFile(const QString& filename, int byteOrderMark, bool overwriteExisting) {
    // An empty box is never saved, and an existing file is kept unless overwriteExisting is set.
    if (filename.isEmpty() || Length() == 0)
        return false;
    if (!overwriteExisting && QFile::exists(filename))
        return false;
    // A mark or code page that cannot hold the text is a failed save, not an emptied file.
    const std::optional<QByteArray> bytes =
        TextFileBytes::Encode(Text(), byteOrderMark, m_Codepage);
    if (!bytes || !Platform::AtomicFile::Replace(filename, *bytes))
        return false;
    // The mark is recorded only after the write has succeeded.
    m_BOM = byteOrderMark;
    return true;
}

void UniText::ScrollToCaret() {
    if (m_Editor)
        m_Editor->ScrollToCaret();
}

int UniText::SelLength() const {
    // Without an editor, start and end both stay 0, so the length is 0.
    int start = 0;
    int end = 0;
    GetSel(start, end);
    return end - start;
}

int UniText::SelStart() const {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    return start;
}

void UniText::SetSel(int selStart, int selEnd) {
    if (m_Editor)
        m_Editor->SetSel(selStart, selEnd);
}

void UniText::Undo() {
    if (m_Editor)
        m_Editor->Undo();
}

} // namespace Lumitext
