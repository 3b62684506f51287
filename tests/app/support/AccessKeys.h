#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace Testing {

// The access key of a caption: the letter after a single "&", upper-cased; empty for none.
inline QString AccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption.mid(i + 1, 1).toUpper();
    }
    return {};
}

// Letters taken twice among the captions, as "X: first caption | second caption".
inline QStringList Clashes(const QStringList& captions) {
    QMap<QString, QStringList> byKey;
    for (const QString& caption : captions)
        if (const QString key = AccessKey(caption); !key.isEmpty())
            byKey[key] << caption;
    QStringList clashes;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1)
            clashes << it.key() + u": " + it.value().join(QStringLiteral(" | "));
    return clashes;
}

// The access keys a user can press in a window as it shows now: its menu bar's menus and its
// shown controls (labels only with a control to go to).
inline QStringList WindowClashes(const QWidget* window) {
    QStringList captions;
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || control->window() != window)
            continue;
        if (const auto* bar = qobject_cast<const QMenuBar*>(control)) {
            for (const QAction* menu : bar->actions())
                if (menu->isVisible())
                    captions << menu->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            captions << button->text();
        } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
            if (label->buddy())
                captions << label->text();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
            captions << group->title();
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(control)) {
            for (int i = 0; i < tabs->count(); ++i)
                captions << tabs->tabText(i);
        }
    }
    return Clashes(captions);
}

// For a menu and its sub-menus: every item without a key or sharing one with another item of
// its menu, as "menu > caption". Sub-menus named in fillers are filled at run time with names
// that carry no keys; only their own caption is looked at.
inline QStringList MenuKeyProblems(const QMenu* menu, const QStringList& fillers = {}) {
    QStringList problems;
    QStringList captions;
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        captions << item->text();
        if (AccessKey(item->text()).isEmpty())
            problems << menu->title() + u" > " + item->text() + u" has no key";
        if (item->menu() && !fillers.contains(item->menu()->objectName()))
            problems << MenuKeyProblems(item->menu(), fillers);
    }
    for (const QString& clash : Clashes(captions))
        problems << menu->title() + u" > " + clash;
    return problems;
}

} // namespace Testing
