#pragma once
// What assistive technology (a screen reader, through Qt's accessibility bridge) meets in the platform's
// elements: a window is a frame named by its caption, a label static text (or a link) with its text, a
// picture a graphic named by what it shows, a button a push button with its caption. Elements that act on
// the mouse offer a press action that does what the mouse does, and only while the mouse could reach them
// (shown and enabled). Changes of a name are announced as they happen.

class QString;
class QWidget;

namespace platform {

// Puts the interfaces of the platform's elements in place of Qt's generic ones. Every element's
// constructor calls it, so it is in place before anything asks for an element's interface; calls after the
// first do nothing.
void installAccessibleInterfaces();

// Tells assistive technology that `element`'s name has changed: its new name is to
// be read now.
void announceNameChange(QWidget& element);
// The same for a label whose text, which is its name, went from `removed` to `inserted`.
void announceTextChange(QWidget& element, const QString& removed, const QString& inserted);
// That `element` has come into sight or gone out of it within its window without being shown or hidden.
void announceSightChange(QWidget& element);

// Before a hidden element is shown, while a reader listens: a reader keeps the states it has read of an
// element, and Qt's bridge tells it only "showing" as an element shows, never "visible", so an element first
// read while hidden would stay invisible to it (left out of Orca's flat review). The element is given a new
// interface instead, which the reader meets afresh, the old one reported gone from the window and the new one
// come. Without a reader it does nothing.
void renewForReaders(QWidget& element);

}  // namespace platform
