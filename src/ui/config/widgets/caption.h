#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace nolta::qm3100::ui {

/// A text that follows the loaded language. Its key is also the name of the widget that is made for it.
struct Caption {
    /// A language without the key shows the key itself.
    Caption(const char* name) : key(name), defaultText(name) {}
    Caption(QString name, QString fallback) : key(std::move(name)), defaultText(std::move(fallback)) {}

    QString key;
    QString defaultText;
};

/// For a label or a button. It replaces an earlier caption.
void setCaption(QWidget& widget, const Caption& caption);

/// A label that takes no room in a language which lacks its text.
QLabel* makeOptionalLabel(const QString& key);

/// Sets every caption below `root` anew.
void retranslate(QWidget& root);

}  // namespace nolta::qm3100::ui
