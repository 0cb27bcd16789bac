// The GL backend's programs: compiled and linked with their inputs at fixed locations, sampler
// units and uniform blocks set on them, with the driver's words when it refuses one.
#include "runtime/d3d9/gl_backend.h"

#include <vector>

#include "runtime/d3d9/gl_vertex_colour_order.h"

namespace ember::d3d9 {

namespace {

// Trailing NULs and newlines are dropped, so "bad token\n\0" becomes "bad token".
std::string TrimmedLog(std::string log) {
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // GL's log length counts the terminating NUL, so the string's last byte receives it and
  // TrimmedLog removes it.
  std::string log(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, &log[0]);
  return TrimmedLog(std::move(log));
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) glGetProgramInfoLog(program, length, nullptr, &log[0]);
  return TrimmedLog(std::move(log));
}

// Returns the compiled shader, or 0 with `error` naming the stage. A refused shader is deleted
// before returning.
GLuint CompileShader(GLenum stage, const char* source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          " shader refused by the GL driver: " + ShaderLog(shader);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint GLBackend::LinkProgram(const char* vertexSource, const char* fragmentSource,
                              const GLAttributeBinding* inputs, size_t inputCount,
                              std::string& error) {
  std::vector<std::string> boundNames;
  std::string ordered;
  // Without BGRA attributes, the vertex source is replaced by the text ReadColoursInDirect3DOrder
  // returns, and boundNames gets the names the inputs are bound by. `ordered` lives for the whole
  // function, so the pointer into it stays valid through compilation.
  if (!kGLProfile.bgraPixels) {
    ordered = ReadColoursInDirect3DOrder(vertexSource, inputs, inputCount, boundNames);
    vertexSource = ordered.c_str();
  }
  GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, error);
  // The fragment stage is compiled only after the vertex stage succeeds, so `error` holds the
  // first failure.
  GLuint fragment = vertex ? CompileShader(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
  if (!fragment) {
    if (vertex) glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Locations take effect only at link time, so they are bound before glLinkProgram. boundNames is
  // read at the same index as inputs, and the original names are used when it is empty.
  for (size_t i = 0; i < inputCount; ++i)
    glBindAttribLocation(program, inputs[i].location,
                         boundNames.empty() ? inputs[i].name : boundNames[i].c_str());
  glLinkProgram(program);
  // The shaders are detached and deleted whether or not the link succeeds; a linked program keeps
  // its code without them.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked) {
    if (!kGLProfile.bgraPixels) {
      const GLint location = glGetUniformLocation(program, "ember_bgra");
      // The mask starts unknown, so the first VertexColourOrder call for this program always sends
      // the uniform. A program whose linker dropped the uniform gets no entry.
      if (location >= 0) colourOrder_[program] = {location, kUnknown};
    }
    return program;
  }
  error = "the GL driver refused to link the program: " + ProgramLog(program);
  DeleteProgram(program);
  return 0;
}

void GLBackend::DeleteProgram(GLuint& program) {
  if (!program) return;
  // A deleted program stays in use until another replaces it: the record keeps it until then.
  colourOrder_.erase(program);
  glDeleteProgram(program);
  program = 0;
}

void GLBackend::VertexColourOrder(unsigned colourLocations) {
  if (kGLProfile.bgraPixels) return;
  // The uniform is set on the program last recorded by UseProgram. An unknown or unlisted program
  // makes no call, and an unchanged mask makes none either. Example: sending 5 once and then 5
  // again calls GL only the first time.
  const auto found = colourOrder_.find(program_);
  if (found == colourOrder_.end() || found->second.mask == colourLocations) return;
  found->second.mask = colourLocations;
  ++calls_;
  glUniform1i(found->second.location, GLint(colourLocations));
}

void GLBackend::SetSamplerUnit(GLuint program, const char* sampler, int unit) {
  const GLint location = glGetUniformLocation(program, sampler);
  // A sampler the linker dropped, or one the program lacks, is skipped without binding the
  // program.
  if (location < 0) return;
  // glUniform1i acts on the program in use, so the program is bound first and stays in use
  // afterwards.
  UseProgram(program);
  glUniform1i(location, unit);
}

GLint GLBackend::UniformLocation(GLuint program, const char* name) {
  return glGetUniformLocation(program, name);
}

void GLBackend::Uniform4f(GLuint program, GLint location, float x, float y, float z, float w) {
  // The same holds for the uniform setters below: each binds its program first, since glUniform
  // writes to the program in use.
  UseProgram(program);
  glUniform4f(location, x, y, z, w);
}

void GLBackend::Uniform4fv(GLuint program, GLint location, int count, const float* values) {
  UseProgram(program);
  glUniform4fv(location, count, values);
}

void GLBackend::UniformMatrix4(GLuint program, GLint location, const float* values) {
  UseProgram(program);
  glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

size_t GLBackend::BindUniformBlock(GLuint program, const char* block, GLuint binding) {
  const GLuint index = glGetUniformBlockIndex(program, block);
  // A block the driver dropped gets no binding and reports 0 bytes.
  if (index == GL_INVALID_INDEX) return 0;
  GLint size = 0;
  glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
  glUniformBlockBinding(program, index, binding);
  // A size the driver reports as zero or negative comes back as 0.
  return size > 0 ? size_t(size) : 0;
}

size_t GLBackend::MaxUniformBlockSize() {
  GLint size = 0;
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &size);
  return size > 0 ? size_t(size) : 0;
}

}  // namespace ember::d3d9
