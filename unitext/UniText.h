#pragma once

#include "unitext/FontObject.h"
#include "unitext/PreparedText.h"
#include "unitext/PropertyBag.h"
#include "unitext/UniTextTypes.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace Lumitext {

class AmbientHost;
class EditEventFilter;
class InnerEditor;

// The Unicode text box. One inner editor shows the text: a line edit when single-line, a
// plain text edit when multi-line; changing a property that shapes it makes a new editor
// that keeps the text, selection and scroll position.
//
// A host creates the box, then gives it its properties: InitProperties() for a new box,
// ReadProperties(bag) for a stored one. Only then does the box have an editor.
//
// Text at this interface uses CR LF line ends; positions and lengths count a line break as
// two characters. Line numbers count the lines as shown, wrapped lines included. Colours are
// 0x00BBGGRR or system colours (high bit set). Events are signals; their by-reference
// arguments are read back after the handlers return.
class UniText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Alignment READ Alignment WRITE Alignment)
    Q_PROPERTY(int Appearance READ Appearance WRITE Appearance)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE BackColor)
    Q_PROPERTY(int BOM READ BOM WRITE BOM)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE BorderStyle)
    Q_PROPERTY(bool CaptureEnter READ CaptureEnter WRITE CaptureEnter)
    Q_PROPERTY(bool CaptureEsc READ CaptureEsc WRITE CaptureEsc)
    Q_PROPERTY(bool CaptureTab READ CaptureTab WRITE CaptureTab)
    Q_PROPERTY(bool Enabled READ Enabled WRITE Enabled)
    Q_PROPERTY(int FileCodepage READ FileCodepage WRITE FileCodepage)
    Q_PROPERTY(QFont Font READ Font WRITE Font)
    Q_PROPERTY(bool FontBold READ FontBold WRITE FontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE FontItalic)
    Q_PROPERTY(QString FontName READ FontName WRITE FontName)
    Q_PROPERTY(float FontSize READ FontSize WRITE FontSize)
    Q_PROPERTY(bool FontStrikethru READ FontStrikethru WRITE FontStrikethru)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE FontUnderline)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE ForeColor)
    Q_PROPERTY(int hDC READ hDC)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE HideSelection)
    Q_PROPERTY(int hWnd READ hWnd)
    Q_PROPERTY(bool Locked READ Locked WRITE Locked)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE MaxLength)
    Q_PROPERTY(bool Modified READ Modified WRITE Modified)
    Q_PROPERTY(QByteArray MouseIcon READ MouseIcon WRITE MouseIcon)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE MousePointer)
    Q_PROPERTY(bool MultiLine READ MultiLine WRITE MultiLine)
    Q_PROPERTY(QString PasswordChar READ PasswordChar WRITE PasswordChar)
    Q_PROPERTY(bool RightToLeft READ RightToLeft WRITE RightToLeft)
    Q_PROPERTY(int ScrollBars READ ScrollBars WRITE ScrollBars)
    Q_PROPERTY(int ScrollHorizontal READ ScrollHorizontal WRITE ScrollHorizontal)
    Q_PROPERTY(int ScrollVertical READ ScrollVertical WRITE ScrollVertical)
    Q_PROPERTY(QString SelText READ SelText WRITE SelText)
    Q_PROPERTY(QString Text READ Text WRITE Text)
    Q_PROPERTY(bool UseEvents READ UseEvents WRITE UseEvents)

public:
    // The host describes the form; without one the box sits on a running form measuring in
    // twips. The host must outlive the box.
    explicit UniText(QWidget* parent = nullptr, AmbientHost* host = nullptr);
    ~UniText() override;

    // Life cycle.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag);
    void AmbientChanged(const QString& propertyName);
    // The four property sets the main program and its options dialog store for their boxes.
    static PropertyBag StoredSet(const QString& instance);

    // Properties.
    int Alignment() const { return m_Alignment; }
    void Alignment(int value);
    int Appearance() const { return m_Appearance; }
    void Appearance(int value);
    quint32 BackColor() const { return m_BackColor; }
    void BackColor(quint32 value);
    int BOM() const { return m_BOM; }
    void BOM(int value) { m_BOM = value; }
    int BorderStyle() const { return m_BorderStyle; }
    void BorderStyle(int value);
    bool CaptureEnter() const { return m_CaptureEnter; }
    void CaptureEnter(bool value);
    bool CaptureEsc() const { return m_CaptureEsc; }
    void CaptureEsc(bool value);
    bool CaptureTab() const { return m_CaptureTab; }
    void CaptureTab(bool value);
    bool Enabled() const { return m_Enabled; }
    void Enabled(bool value);
    int FileCodepage() const { return m_FileCodepage; }
    void FileCodepage(int value);
    QFont Font() const { return m_Font.ToQFont(); }
    void Font(const QFont& font);
    FontObject StoredFont() const { return m_Font; }
    void StoredFont(const FontObject& font);
    bool FontBold() const { return m_Font.Bold; }
    void FontBold(bool value);
    bool FontItalic() const { return m_Font.Italic; }
    void FontItalic(bool value);
    QString FontName() const { return m_Font.Name; }
    void FontName(const QString& value);
    float FontSize() const { return static_cast<float>(m_Font.Size); }
    void FontSize(float value);
    bool FontStrikethru() const { return m_Font.Strikethrough; }
    void FontStrikethru(bool value);
    bool FontUnderline() const { return m_Font.Underline; }
    void FontUnderline(bool value);
    quint32 ForeColor() const { return m_ForeColor; }
    void ForeColor(quint32 value);
    // No device context here.
    int hDC() const { return 0; }
    bool HideSelection() const { return m_HideSelection; }
    void HideSelection(bool value);
    // An id of the current inner editor; a new editor gets a new id, none is 0.
    int hWnd() const { return m_hWndEdit; }
    bool Locked() const { return m_Locked; }
    void Locked(bool value);
    int MaxLength();
    void MaxLength(int value);
    bool Modified() const;
    void Modified(bool value);
    QByteArray MouseIcon() const { return m_MouseIcon; }
    void MouseIcon(const QByteArray& picture);
    int MousePointer() const { return m_MousePointer; }
    void MousePointer(int value);
    bool MultiLine() const { return m_MultiLine; }
    void MultiLine(bool value);
    QString PasswordChar() const { return m_PasswordChar; }
    void PasswordChar(const QString& value);
    bool RightToLeft() const { return m_RightToLeft; }
    void RightToLeft(bool value);
    int ScrollBars() const { return m_ScrollBars; }
    void ScrollBars(int value);
    int ScrollHorizontal() const;
    void ScrollHorizontal(int value);
    int ScrollVertical() const;
    void ScrollVertical(int value);
    QString SelText() const;
    void SelText(const QString& value);
    QString Text() const;
    void Text(const QString& value);
    // A large text for a multi-line box, made into its document on another thread with
    // PreparedText; nothing for a box without a multi-line editor.
    std::optional<PreparedText::Style> PreparedStyle() const;
    // Shows the prepared text as text set by code; false, the document kept, when the box
    // cannot take it.
    bool TakePrepared(std::unique_ptr<QTextDocument>& document);
    // Gives a multi-line box's document away, bound to no thread, to be read elsewhere (with
    // PreparedText::Text); the box shows an empty one. Nothing from any other box.
    std::unique_ptr<QTextDocument> GiveDocument();
    bool UseEvents() const { return m_UseEvents; }
    void UseEvents(bool value) { m_UseEvents = value; }

    // Methods.
    Q_INVOKABLE bool CanUndo() const;
    Q_INVOKABLE void ClearUndo();
    Q_INVOKABLE int FirstVisibleLine() const;
    // Line counts from 1; 0 is the caret's line, -k the line k lines above the last.
    Q_INVOKABLE QString GetLine(int Line = 0, int MaxLength = 1024) const;
    void GetSel(int& SelStart, int& SelEnd) const;
    Q_INVOKABLE int LastVisibleLine() const;
    Q_INVOKABLE int Length() const;
    Q_INVOKABLE int Line(int Selection = SelectionPosition::SelectionStart) const;
    Q_INVOKABLE int LineHeight() const;
    Q_INVOKABLE int Lines() const;
    Q_INVOKABLE bool LoadFile(const QString& Filename, int IfNoByteOrderMark = 1);
    Q_INVOKABLE bool MouseOver() const { return m_MouseOver; }
    Q_INVOKABLE bool SaveFile(const QString& Filename, int ByteOrderMark = 1,
                              bool OverwriteExisting = true);
    Q_INVOKABLE void ScrollToCaret();
    Q_INVOKABLE int SelLength() const;
    Q_INVOKABLE int SelStart() const;
    Q_INVOKABLE void SetSel(int SelStart, int SelEnd);
    Q_INVOKABLE void Undo();

    // The inner editor's widget, for hosts and tests that drive it; null before the
    // properties are given.
    QWidget* EditWidget() const;
    QRect EditGeometry() const;

Q_SIGNALS:
    void Change();
    void Click(int& Button);
    void ContextMenu(bool& Cancel);
    void DblClick(int& Button);
    void FontChanged();
    void MouseDown(int& Button, int Shift, float& X, float& Y);
    void MouseEnter();
    void MouseLeave();
    void MouseMove(int& Button, int Shift, float& X, float& Y);
    void MouseUp(int& Button, int Shift, float& X, float& Y);
    void MouseWheel(int Wheel, int Shift);
    void Scroll(int Direction);
    void Update();
    void KeyUp(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void KeyDown(int& KeyCode, int Shift);
    // In design mode only: a stored property changed, so the form is to save the box again.
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class EditEventFilter;

    void BeginProperties();
    void CreateEditWindow();
    void RetireEditor(InnerEditor* editor);
    void Layout();
    void ApplyColors();
    void ApplyMousePointer();
    void FontHandler();
    void Notify(const QString& name);
    void OnEditorTextChanged();
    void MoveFocus(bool next);
    float ScaleX(int pixels) const;
    float ScaleY(int pixels) const;

    std::unique_ptr<AmbientHost> m_OwnHost;
    AmbientHost* m_Host;
    std::unique_ptr<EditEventFilter> m_Filter;
    QPointer<InnerEditor> m_Editor;

    int m_Alignment = 0;
    int m_Appearance = 0;
    int m_BorderStyle = 0;
    bool m_CaptureEnter = false;
    bool m_CaptureEsc = false;
    bool m_CaptureTab = false;
    bool m_Enabled = false;
    int m_FileCodepage = 0;
    quint32 m_ForeColor = 0;
    quint32 m_BackColor = 0x80000005;
    bool m_HideSelection = false;
    bool m_Locked = false;
    int m_MaxLength = 0;
    bool m_MouseOver = false;
    bool m_MultiLine = false;
    QString m_PasswordChar;
    bool m_RightToLeft = false;
    int m_ScrollBars = 0;
    QString m_Text;
    bool m_UseEvents = false;
    int m_BOM = 0;
    QByteArray m_TextBytes;
    int m_Codepage = 0;
    bool m_DesignFocus = false;
    QRect m_ClientRect;
    int m_ScaleMode = 0;
    bool m_DesignMode = false;
    FontObject m_Font;
    int m_hWndEdit = 0;
    int m_MousePointer = 0;
    QByteArray m_MouseIcon;
    // Set while code replaces a multi-line box's text, or while a new editor takes the text:
    // such changes raise no Change.
    bool m_SilentText = false;
};

} // namespace Lumitext
