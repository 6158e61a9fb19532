#include "ui/config/widgets/caption.h"

#include <QLabel>

#include "ui/common/text.h"

namespace nolta::qm3100::ui {
namespace {

constexpr char kKey[] = "captionKey";
constexpr char kDefault[] = "captionDefault";
constexpr char kIsOptional[] = "optional";

void showCaption(QWidget& widget)
{
    const QString text =
        translated(widget.property(kKey).toString().toStdString(), widget.property(kDefault).toString().toStdString());
    widget.setProperty("text", text);
    if (widget.property(kIsOptional).toBool() && widget.parentWidget())
        widget.setHidden(text.isEmpty());
}

}  // namespace

void setCaption(QWidget& widget, const Caption& caption)
{
    widget.setProperty(kKey, caption.key);
    widget.setProperty(kDefault, caption.defaultText);
    showCaption(widget);
}

QLabel* makeOptionalLabel(const QString& key)
{
    auto* label = new QLabel;
    label->setProperty(kIsOptional, true);
    label->setWordWrap(true);
    setCaption(*label, {key, {}});
    return label;
}

void retranslate(QWidget& root)
{
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (widget->property(kKey).isValid())
            showCaption(*widget);
    }
}

}  // namespace nolta::qm3100::ui
