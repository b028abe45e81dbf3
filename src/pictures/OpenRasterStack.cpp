#include "pictures/OpenRasterStack.h"

#include "pictures/OpenRasterFile.h"
#include "platform/Errors.h"
#include "platform/PictureLimits.h"

#include <QCoreApplication>
#include <QLatin1String>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// Nested stacks are read up to this depth: far deeper than any painting program nests its
// groups, and the reader's own memory stays small however the file nests.
constexpr std::size_t MaxStackDepth = 1024;

// The most characters the groups' names may add to the layers' names together: as many as
// stack.xml may hold, so that a long group name repeated on thousands of layers cannot take
// more memory than the file's own text.
constexpr qsizetype MaxGroupNameCharacters = 16 << 20;

qint64 IntAttribute(const QXmlStreamAttributes& attributes, const char* name) {
    bool ok = false;
    const qint64 value = attributes.value(QLatin1String(name)).toLongLong(&ok);
    return ok ? value : 0;
}

// A stack's or a layer's x or y. Painting programs keep offsets in 32 bits; one beyond
// them is refused, so that the offsets of nested stacks (at most MaxStackDepth of them)
// add up without leaving 64 bits. A sum that places a layer outside the picture clips it
// away.
qint64 OffsetAttribute(const QXmlStreamAttributes& attributes, const char* name) {
    const qint64 value = IntAttribute(attributes, name);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        throw EInvalidOpenRaster("a layer's offset is not valid");
    return value;
}

bool Hidden(const QXmlStreamAttributes& attributes) {
    return attributes.value(QLatin1String("visibility")) == QLatin1String("hidden");
}

// opacity from 0 to 1; 1 when it is absent or no finite number.
double OpacityAttribute(const QXmlStreamAttributes& attributes) {
    if (!attributes.hasAttribute(QLatin1String("opacity")))
        return 1;
    bool ok = false;
    const double opacity = attributes.value(QLatin1String("opacity")).toDouble(&ok);
    return ok && std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1;
}

// The mode an element's composite-op names: Normal without one (or with an empty one).
std::optional<TBlendMode> ModeAttribute(const QString& compositeOp) {
    const QByteArray name = compositeOp.toUtf8();
    return name.isEmpty()
               ? std::optional(TBlendMode::Normal)
               : BlendModeFromName(std::string_view(name.constData(), std::size_t(name.size())));
}

// A stack open around the element being read: what it gives the layers inside it.
struct TOpenStack {
    qint64 X = 0;
    qint64 Y = 0;
    double Opacity = 1;
    bool Visible = true;
    // The group's own name; empty for the outermost stack, which is the image.
    QString Name;
    // The characters of the groups' names down to this one, each followed by "/": each stack
    // holds only its own name, so that deep nesting costs no more than the text.
    qsizetype PathLength = 0;
};

// Opens a stack inside outer (nothing for the outermost, the image's own), noting what the
// flat list cannot keep of a group.
TOpenStack OpenStack(const QXmlStreamAttributes& element, const TOpenStack* outer,
                     TOpenRasterNotes& notes) {
    TOpenStack stack;
    stack.Opacity = OpacityAttribute(element);
    stack.Visible = !Hidden(element);
    if (outer == nullptr)
        return stack;
    stack.X = outer->X + OffsetAttribute(element, "x");
    stack.Y = outer->Y + OffsetAttribute(element, "y");
    stack.Opacity *= outer->Opacity;
    stack.Visible = stack.Visible && outer->Visible;
    stack.Name = element.value(QLatin1String("name")).toString();
    stack.PathLength = outer->PathLength + (stack.Name.isEmpty() ? 0 : stack.Name.size() + 1);
    const std::optional<TBlendMode> mode =
        ModeAttribute(element.value(QLatin1String("composite-op")).toString());
    if (mode != TBlendMode::Normal)
        notes.GroupMode = true;
    if (!mode)
        notes.UnknownMode = true;
    if (element.value(QLatin1String("isolation")) == QLatin1String("isolate"))
        notes.GroupIsolation = true;
    return stack;
}

// The layer inside the open stacks, innermost last.
TOpenRasterLayer ReadLayer(const QXmlStreamAttributes& attributes,
                           const std::vector<TOpenStack>& open, TOpenRasterNotes& notes) {
    const TOpenStack& stack = open.back();
    TOpenRasterLayer layer;
    const QStringView own = attributes.value(QLatin1String("name"));
    layer.Name.reserve(stack.PathLength + own.size());
    for (const TOpenStack& group : open)
        if (!group.Name.isEmpty()) {
            layer.Name += group.Name;
            layer.Name += QLatin1Char('/');
        }
    layer.Name += own;
    layer.Source = attributes.value(QLatin1String("src")).toString();
    layer.X = stack.X + OffsetAttribute(attributes, "x");
    layer.Y = stack.Y + OffsetAttribute(attributes, "y");
    layer.OwnOpacity = OpacityAttribute(attributes);
    layer.Opacity = layer.OwnOpacity * stack.Opacity;
    layer.CompositeOp = attributes.value(QLatin1String("composite-op")).toString();
    layer.Mode = ModeAttribute(layer.CompositeOp);
    if (!layer.Mode)
        notes.UnknownMode = true;
    layer.Visible = stack.Visible && !Hidden(attributes);
    layer.Selected = attributes.value(QLatin1String("selected")) == QLatin1String("true");
    return layer;
}

// An opacity as few digits as keep it to a millionth: "1", "0.5", "0.498039".
QString OpacityText(double opacity) {
    QString text = QString::number(std::clamp(opacity, 0.0, 1.0), 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

// The image's stacks, read in one loop over the document. Counting stops at the layer limit,
// before any layer is built.
TOpenRasterStack ReadOpenRasterStack(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    TOpenRasterStack stack;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("image"))
        throw EInvalidOpenRaster("stack.xml has no image");
    const QXmlStreamAttributes attributes = xml.attributes();
    const qint64 width = IntAttribute(attributes, "w");
    const qint64 height = IntAttribute(attributes, "h");
    if (width < 1 || height < 1 || width > MaxBitmapSide || height > MaxBitmapSide)
        throw EInvalidOpenRaster("the picture's size is not valid");
    stack.Width = int(width);
    stack.Height = int(height);

    // The stacks open around the element being read, innermost last.
    std::vector<TOpenStack> open;
    qsizetype groupNames = 0;
    for (;;) {
        if (!xml.readNextStartElement()) {
            // The end of the innermost open stack, or of the image (or an error).
            if (open.empty() || xml.hasError())
                break;
            open.pop_back();
            continue;
        }
        const QXmlStreamAttributes element = xml.attributes();
        if (xml.name() == QLatin1String("stack")) {
            if (open.size() == MaxStackDepth)
                throw EInvalidOpenRaster("its stacks nest too deep");
            open.push_back(OpenStack(element, open.empty() ? nullptr : &open.back(), stack.Notes));
            continue;
        }
        if (!open.empty() && xml.name() == QLatin1String("layer")) {
            if (stack.Layers.size() == std::size_t(MaxLayerCount))
                throw ETooManyLayers();
            groupNames += open.back().PathLength;
            if (groupNames > MaxGroupNameCharacters)
                throw EInvalidOpenRaster("its groups' names are too long");
            stack.Layers.push_back(ReadLayer(element, open, stack.Notes));
        } else if (!open.empty()) {
            stack.Notes.NotAPicture = true;
        }
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        throw EInvalidOpenRaster("stack.xml is not valid");
    return stack;
}

QByteArray WriteOpenRasterStack(const TOpenRasterStack& stack) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("image"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("0.0.3"));
    xml.writeAttribute(QStringLiteral("w"), QString::number(stack.Width));
    xml.writeAttribute(QStringLiteral("h"), QString::number(stack.Height));
    xml.writeStartElement(QStringLiteral("stack"));
    for (const TOpenRasterLayer& layer : stack.Layers) {
        xml.writeEmptyElement(QStringLiteral("layer"));
        xml.writeAttribute(QStringLiteral("name"), layer.Name);
        xml.writeAttribute(QStringLiteral("src"), layer.Source);
        xml.writeAttribute(QStringLiteral("visibility"),
                           layer.Visible ? QStringLiteral("visible") : QStringLiteral("hidden"));
        xml.writeAttribute(QStringLiteral("x"), QString::number(layer.X));
        xml.writeAttribute(QStringLiteral("y"), QString::number(layer.Y));
        xml.writeAttribute(QStringLiteral("opacity"), OpacityText(layer.Opacity));
        if (layer.Mode != TBlendMode::Normal) {
            const std::string_view known = layer.Mode ? BlendModeName(*layer.Mode) : "";
            xml.writeAttribute(QStringLiteral("composite-op"),
                               layer.Mode ? QString::fromUtf8(known.data(), qsizetype(known.size()))
                                          : layer.CompositeOp);
        }
        if (layer.Selected)
            xml.writeAttribute(QStringLiteral("selected"), QStringLiteral("true"));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QStringList OpenRasterNoteTexts(const TOpenRasterNotes& notes) {
    QStringList texts;
    if (notes.GroupMode)
        texts << QCoreApplication::translate(
            "OpenRasterStack",
            "그룹의 혼합 모드는 유지되지 않았습니다. 그룹 안의 레이어는 하나씩 합성됩니다.");
    if (notes.GroupIsolation)
        texts << QCoreApplication::translate("OpenRasterStack",
                                             "그룹의 분리 합성(isolation)은 유지되지 않았습니다.");
    if (notes.UnknownMode)
        texts << QCoreApplication::translate("OpenRasterStack",
                                             "알 수 없는 혼합 모드는 보통 모드로 읽었습니다.");
    if (notes.NotAPicture)
        texts << QCoreApplication::translate(
            "OpenRasterStack", "그림이 아닌 레이어(텍스트, 필터 등)는 읽지 않았습니다.");
    return texts;
}
