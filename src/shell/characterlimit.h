#pragma once

class QLineEdit;
class QString;
class QWidget;

namespace huji {

// Qt counts a box's maximum length in UTF-16 units, so a character outside the BMP (an emoji, 𠀀 of a
// real name) at the limit would be cut in half. These limits count characters as the operator sees
// them (code points): what does not fit is refused whole, as Qt refuses what is over its limit, and
// half a character never stays in a box. Control characters (NUL among them) never stay either.
void limitCharacters(QLineEdit* box, int characters);
// Every text box of the window that its layout gives a maximum length keeps that many characters instead.
void limitCharactersOfBoxes(QWidget* window);
// The box's limit in characters; 0 when it has none.
int characterLimit(const QLineEdit* box);
// The number of characters (code points) of a text.
int characterCount(const QString& text);

}  // namespace huji
