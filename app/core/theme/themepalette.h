/*
 * Computes theme colours on demand from one stored number and a fixed light/dark pair per token.
 * Writing darkness stores the number and emits one changed(), the notifier of every property here;
 * QML bindings then read their getters again, and each getter goes through color() to the static
 * mix(). No mixed colour is cached, so none can go stale. A new colour needs a token, a table row
 * at the same position, a getter and a property.
 */
#pragma once
// The two palettes (light and dark) and the colours VXTheme shows: each is
// the mix of its light and dark value at `darkness` (0 = light, 1 = dark),
// which VXTheme animates when the theme changes. Meanings of the tokens are
// described in VXTheme.qml.
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class ThemePalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // 0 = light, 1 = dark; in between, every colour is the linear mix.
    Q_PROPERTY(qreal darkness READ darkness WRITE setDarkness NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)
    Q_PROPERTY(QColor successColor READ successColor NOTIFY changed)
    Q_PROPERTY(QColor warningColor READ warningColor NOTIFY changed)
    Q_PROPERTY(QColor errorColor READ errorColor NOTIFY changed)
    Q_PROPERTY(QColor textPrimaryColor READ textPrimaryColor NOTIFY changed)
    Q_PROPERTY(QColor textSecondaryColor READ textSecondaryColor NOTIFY changed)
    Q_PROPERTY(QColor textTertiaryColor READ textTertiaryColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QColor surfaceOverlayColor READ surfaceOverlayColor NOTIFY changed)
    Q_PROPERTY(QColor canvasColor READ canvasColor NOTIFY changed)
    Q_PROPERTY(QColor surfaceColor READ surfaceColor NOTIFY changed)
    Q_PROPERTY(QColor raisedColor READ raisedColor NOTIFY changed)
    Q_PROPERTY(QColor elevatedColor READ elevatedColor NOTIFY changed)
    Q_PROPERTY(QColor dialogColor READ dialogColor NOTIFY changed)
    Q_PROPERTY(QColor inputColor READ inputColor NOTIFY changed)
    Q_PROPERTY(QColor dividerColor READ dividerColor NOTIFY changed)
    Q_PROPERTY(QColor hoverColor READ hoverColor NOTIFY changed)
    Q_PROPERTY(QColor pressedColor READ pressedColor NOTIFY changed)
    Q_PROPERTY(QColor scrimColor READ scrimColor NOTIFY changed)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY changed)
    Q_PROPERTY(QColor textOnAccentColor READ textOnAccentColor NOTIFY changed)
    Q_PROPERTY(QColor textOnErrorColor READ textOnErrorColor NOTIFY changed)
    Q_PROPERTY(QColor disabledFillColor READ disabledFillColor NOTIFY changed)
    Q_PROPERTY(QColor disabledTextColor READ disabledTextColor NOTIFY changed)
    Q_PROPERTY(QColor accentContainerColor READ accentContainerColor NOTIFY changed)
    Q_PROPERTY(QColor accentContainerTextColor READ accentContainerTextColor NOTIFY changed)
    Q_PROPERTY(QColor successContainerColor READ successContainerColor NOTIFY changed)
    Q_PROPERTY(QColor successContainerTextColor READ successContainerTextColor NOTIFY changed)
    Q_PROPERTY(QColor warningContainerColor READ warningContainerColor NOTIFY changed)
    Q_PROPERTY(QColor warningContainerTextColor READ warningContainerTextColor NOTIFY changed)
    Q_PROPERTY(QColor errorContainerColor READ errorContainerColor NOTIFY changed)
    Q_PROPERTY(QColor errorContainerTextColor READ errorContainerTextColor NOTIFY changed)

public:
    // The values are row numbers of the colour table in themepalette.cpp, so the order matters:
    // moving a token without its row gives it another token's colour. The static_assert there
    // compares only the counts and does not notice two swapped rows.
    enum Token {
        Accent,
        Success,
        Warning,
        Error,
        TextPrimary,
        TextSecondary,
        TextTertiary,
        Border,
        SurfaceOverlay,
        Canvas,
        Surface,
        Raised,
        Elevated,
        Dialog,
        Input,
        Divider,
        Hover,
        Pressed,
        Scrim,
        Shadow,
        TextOnAccent,
        TextOnError,
        DisabledFill,
        DisabledText,
        AccentContainer,
        AccentContainerText,
        SuccessContainer,
        SuccessContainerText,
        WarningContainer,
        WarningContainerText,
        ErrorContainer,
        ErrorContainerText,
        // Not a colour but the number of tokens, 32 here. It must stay last, and it must not be
        // passed to lightValue(), darkValue() or mix(): they index the table without a range
        // check, and this value is one past its end.
        TokenCount
    };
    // Registers the enum with Qt's meta-object system, which makes the token names usable from QML
    // and readable in debug output.
    Q_ENUM(Token)

    explicit ThemePalette(QObject *parent = nullptr);

    qreal darkness() const { return m_darkness; }
    // Writing the value already held emits nothing; any other write makes all colour bindings read
    // again, once per animation step. The number is stored unclamped; mix() limits each resulting
    // channel instead, so an animation that overshoots 1 still gives valid colours.
    void setDarkness(qreal darkness);

    // The token's value in one palette (ARGB).
    static QRgb lightValue(Token token);
    // The two raw values bypass darkness, so they stay the same while a theme change is being
    // animated.
    static QRgb darkValue(Token token);
    // The token's colour at `darkness`: each channel (alpha too) mixed linearly.
    static QColor mix(Token token, qreal darkness);

    // Ties the static mix() to this object's state. Border, for example, has red 208 in light and
    // 48 in dark, so at darkness 0.5 its red is 208 + (48 - 208) * 0.5 = 128.
    QColor color(Token token) const { return mix(token, m_darkness); }

    // The getters from here on exist because a Q_PROPERTY needs a READ function without arguments;
    // each only names its token.
    QColor accentColor() const { return color(Accent); }
    QColor successColor() const { return color(Success); }
    QColor warningColor() const { return color(Warning); }
    QColor errorColor() const { return color(Error); }
    QColor textPrimaryColor() const { return color(TextPrimary); }
    QColor textSecondaryColor() const { return color(TextSecondary); }
    QColor textTertiaryColor() const { return color(TextTertiary); }
    QColor borderColor() const { return color(Border); }
    QColor surfaceOverlayColor() const { return color(SurfaceOverlay); }
    QColor canvasColor() const { return color(Canvas); }
    QColor surfaceColor() const { return color(Surface); }
    QColor raisedColor() const { return color(Raised); }
    QColor elevatedColor() const { return color(Elevated); }
    QColor dialogColor() const { return color(Dialog); }
    QColor inputColor() const { return color(Input); }
    QColor dividerColor() const { return color(Divider); }
    QColor hoverColor() const { return color(Hover); }
    QColor pressedColor() const { return color(Pressed); }
    // Translucent in both palettes: alpha goes from 102 (0x66) in light to 153 (0x99) in dark, so
    // what lies beneath shows through.
    QColor scrimColor() const { return color(Scrim); }
    // Alpha goes from 46 (0x2E) in light to 102 (0x66) in dark, and is mixed like the other
    // channels: 74 at darkness 0.5.
    QColor shadowColor() const { return color(Shadow); }
    // White in light but near-black in dark, where the accent itself is a lighter blue; text on
    // the error colour stays white in both.
    QColor textOnAccentColor() const { return color(TextOnAccent); }
    QColor textOnErrorColor() const { return color(TextOnError); }
    QColor disabledFillColor() const { return color(DisabledFill); }
    QColor disabledTextColor() const { return color(DisabledText); }
    // Container fills are opaque in light but have alpha 26 (0x1A) in dark, so in dark their final
    // look depends on the surface beneath them.
    QColor accentContainerColor() const { return color(AccentContainer); }
    QColor accentContainerTextColor() const { return color(AccentContainerText); }
    QColor successContainerColor() const { return color(SuccessContainer); }
    QColor successContainerTextColor() const { return color(SuccessContainerText); }
    QColor warningContainerColor() const { return color(WarningContainer); }
    QColor warningContainerTextColor() const { return color(WarningContainerText); }
    QColor errorContainerColor() const { return color(ErrorContainer); }
    QColor errorContainerTextColor() const { return color(ErrorContainerText); }

Q_SIGNALS:
    // Carries no token, because a new darkness affects the whole palette at once.
    void changed();

private:
    // Starts at the light palette; the setter is the only place that changes it.
    qreal m_darkness = 0;
};
