/*
 * Draws a YUV frame with OpenGL at its native size. setFrame stores the frame and marks it dirty,
 * and paintGL uploads the three planes into one-byte textures only when dirty, so several frames
 * between paints cost one upload. paintGL then draws a quad in the picture's viewport, and the
 * shader turns Y'CbCr into RGB. The textures and the program belong to the widget's context:
 * initializeGL makes them again and marks the frame dirty, and releaseGl frees them when the
 * context goes or the view is destroyed.
 */
#include "glvideoview.h"

#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

#include <cstring>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcPlayback)

namespace {

#ifndef GL_UNPACK_ROW_LENGTH
// Defined for headers that lack it; it is only used when m_rowLength says the context supports it.
constexpr GLenum GL_UNPACK_ROW_LENGTH = 0x0CF2;
#endif

// highp/mediump are defined away by Qt on desktop OpenGL.
const char* const kVertexShader = R"(
attribute highp vec2 position;
attribute highp vec2 texCoord;
varying highp vec2 uv;
void main()
{
    uv = texCoord;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// GL_LUMINANCE textures carry each sample in .r. The shader removes the offsets, applies the
// matrix and clamps.
const char* const kFragmentShader = R"(
varying highp vec2 uv;
uniform sampler2D planeY;
uniform sampler2D planeU;
uniform sampler2D planeV;
uniform mediump mat3 toRgb;
uniform mediump vec3 offset;
void main()
{
    mediump vec3 yuv = vec3(texture2D(planeY, uv).r, texture2D(planeU, uv).r, texture2D(planeV, uv).r) - offset;
    gl_FragColor = vec4(clamp(toRgb * yuv, 0.0, 1.0), 1.0);
}
)";

// Y'CbCr (offsets removed) to R'G'B', scaled for the range.
QMatrix3x3 rgbMatrix(const VideoFrame::Colour& colour)
{
    const float kr = colour.kr;
    const float kb = colour.kb;
    const float kg = 1.0f - kr - kb;
    // Limited range stretches luma 16..235 and chroma 16..240 to full scale: ys = 255/219 ≈ 1.164,
    // cs = 255/224 ≈ 1.138.
    const float ys = colour.fullRange ? 1.0f : 255.0f / 219.0f;
    const float cs = colour.fullRange ? 1.0f : 255.0f / 224.0f;
    // Row-major rows give R, G and B from (Y, Cb, Cr). For example, with kr 0.299 and kb 0.114 at
    // full range, R = Y + 1.402·Cr and B = Y + 1.772·Cb.
    const float m[9] = {ys, 0.0f, cs * 2.0f * (1.0f - kr),
                        ys, -cs * 2.0f * kb * (1.0f - kb) / kg, -cs * 2.0f * kr * (1.0f - kr) / kg,
                        ys, cs * 2.0f * (1.0f - kb), 0.0f};
    return QMatrix3x3(m);
}

QSize chromaSize(QSize luma)
{
    // Rounds up for odd sizes: luma 1921×1081 gives chroma 961×541.
    return {(luma.width() + 1) / 2, (luma.height() + 1) / 2};
}

} // namespace

GlVideoView::GlVideoView(QWidget* surface)
    : QOpenGLWidget(surface)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

GlVideoView::~GlVideoView()
{
    // releaseGl deletes textures only with a context current, so the context is made current
    // around it.
    makeCurrent();
    releaseGl();
    doneCurrent();
}

void GlVideoView::setFrame(const VideoFrame& frame, QRect picture)
{
    m_frame = frame;
    m_picture = picture;
    // The upload waits for paintGL, where the context is current.
    m_dirty = true;
    update();
}

void GlVideoView::setMirrored(bool on)
{
    if (on == m_mirrored)
        return;
    m_mirrored = on;
    update();
}

void GlVideoView::setSource(QRectF source, bool nearest)
{
    if (source == m_source && nearest == m_nearest)
        return;
    m_source = source;
    m_nearest = nearest;
    update();
}

void GlVideoView::setPictureRect(QRect picture)
{
    if (picture == m_picture)
        return;
    m_picture = picture;
    update();
}

void GlVideoView::initializeGL()
{
    initializeOpenGLFunctions();
    // The context goes when the view changes windows (full screen and back);
    // everything made in it goes with it and is made again here.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGl();
        doneCurrent();
    });
    // Desktop OpenGL and OpenGL ES 3 or later can read padded rows; ES 2 cannot.
    m_rowLength = !context()->isOpenGLES() || context()->format().majorVersion() >= 3;
    m_program = std::make_unique<QOpenGLShaderProgram>();
    // Locations are bound before linking so that 0 and 1 match the attribute arrays set in
    // paintGL. On failure the program is dropped and paintGL only clears to black.
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader)
        || !m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader)
        || (m_program->bindAttributeLocation("position", 0), m_program->bindAttributeLocation("texCoord", 1),
            !m_program->link())) {
        qCWarning(lcPlayback) << "video shader:" << m_program->log();
        m_program.reset();
        return;
    }
    glGenTextures(3, m_textures);
    for (unsigned texture : m_textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // An empty size forces the next upload to allocate the textures with glTexImage2D.
    m_textureSize = QSize();
    m_dirty = true;
}

void GlVideoView::releaseGl()
{
    if (m_textures[0] && QOpenGLContext::currentContext())
        glDeleteTextures(3, m_textures);
    std::memset(m_textures, 0, sizeof m_textures);
    m_program.reset();
    m_textureSize = QSize();
}

// The planes go up as they are, one byte a sample; the shader reads .r of each.
void GlVideoView::upload()
{
    const QSize luma = m_frame.size();
    const QSize sizes[3] = {luma, chromaSize(luma), chromaSize(luma)};
    // A new luma size reallocates the textures; otherwise the same storage is overwritten.
    const bool remake = luma != m_textureSize;
    // Rows are one byte a sample and may be odd in width (961), so no row padding is assumed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uchar> packed;
    for (int i = 0; i < 3; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        const QSize s = sizes[i];
        const uchar* data = m_frame.plane(i);
        if (m_rowLength) {
            // Row length is counted in pixels, which equals the stride at one byte a sample.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, m_frame.stride(i));
        } else if (m_frame.stride(i) != s.width()) {
            // OpenGL ES 2 takes rows only packed.
            packed.resize(size_t(s.width()) * s.height());
            for (int y = 0; y < s.height(); ++y)
                std::memcpy(packed.data() + size_t(y) * s.width(), data + size_t(y) * m_frame.stride(i), s.width());
            data = packed.data();
        }
        if (remake)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, s.width(), s.height(), 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                         data);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s.width(), s.height(), GL_LUMINANCE, GL_UNSIGNED_BYTE, data);
    }
    // Resets row length so other uploads in this context read packed rows.
    if (m_rowLength)
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    m_textureSize = luma;
    m_dirty = false;
}

void GlVideoView::paintGL()
{
    const qreal ratio = devicePixelRatioF();
    // The viewport is in device pixels: 800 wide at a ratio of 1.5 gives 1200.
    const int fullWidth = int(width() * ratio);
    const int fullHeight = int(height() * ratio);
    glViewport(0, 0, fullWidth, fullHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Returning before the upload leaves a dirty frame dirty, and no framePainted is sent for
    // black.
    if (!m_program || !m_frame.isYuv() || m_picture.isEmpty())
        return;
    if (m_dirty)
        upload();
    // OpenGL counts rows from the bottom.
    const QRect p(int(m_picture.x() * ratio), int(m_picture.y() * ratio), int(m_picture.width() * ratio),
                  int(m_picture.height() * ratio));
    // With a height of 1000, a picture at y 100 and a height of 800, the viewport starts at y 1000
    // - 100 - 800 = 100.
    glViewport(p.x(), fullHeight - p.y() - p.height(), p.width(), p.height());

    static const GLfloat kPositions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Bottom left, bottom right, top left, top right of the shown part; a
    // mirrored picture takes its left edge from the part's right.
    const GLfloat left = GLfloat(m_mirrored ? m_source.right() : m_source.left());
    const GLfloat right = GLfloat(m_mirrored ? m_source.left() : m_source.right());
    // Texture row 0 is the frame's first row, so the top vertices sample m_source.top() without
    // flipping.
    const GLfloat top = GLfloat(m_source.top());
    const GLfloat bottom = GLfloat(m_source.bottom());
    const GLfloat texCoords[] = {left, bottom, right, bottom, left, top, right, top};
    // The filter is set on every paint because setSource can switch to blocks.
    const GLint filter = m_nearest ? GL_NEAREST : GL_LINEAR;
    m_program->bind();
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    m_program->setUniformValue("planeY", 0);
    m_program->setUniformValue("planeU", 1);
    m_program->setUniformValue("planeV", 2);
    const VideoFrame::Colour& colour = m_frame.colour();
    m_program->setUniformValue("toRgb", rgbMatrix(colour));
    // Chroma is centred at 128 in both ranges; only limited-range luma starts at 16.
    const float lumaOffset = colour.fullRange ? 0.0f : 16.0f / 255.0f;
    m_program->setUniformValue("offset", QVector3D(lumaOffset, 128.0f / 255.0f, 128.0f / 255.0f));
    m_program->enableAttributeArray(0);
    m_program->enableAttributeArray(1);
    m_program->setAttributeArray(0, GL_FLOAT, kPositions, 2);
    m_program->setAttributeArray(1, GL_FLOAT, texCoords, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_program->disableAttributeArray(0);
    m_program->disableAttributeArray(1);
    m_program->release();
    // Leaves unit 0 active, so plain binds in upload and initializeGL act on unit 0.
    glActiveTexture(GL_TEXTURE0);
    // Sent only after an actual draw; VideoSurface counts it as a painted frame.
    emit framePainted();
}
