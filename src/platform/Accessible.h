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

}  // namespace platform
