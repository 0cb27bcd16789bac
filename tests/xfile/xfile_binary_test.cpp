// Binary and MSZIP-compressed X files, written here token by token and block by block, read
// as the same mesh as their text.
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/xfile/xfile.h"

namespace ember {
namespace {

// A scaled frame around a triangle with a textured material, as text.
const char kTriangleText[] =
    "xof 0303txt 0032\n"
    "template Vector {\n <3D82AB5E-62DA-11cf-AB39-0020AF71E433>\n FLOAT x;\n FLOAT y;\n"
    " FLOAT z;\n}\n"
    "Frame Root {\n"
    " FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 1,0,0,1;; }\n"
    " Mesh Tri {\n"
    "  3; 0.5;0;0;, 1;0;0;, 0;1;-0.25;;\n"
    "  1; 3;0,1,2;;\n"
    "  MeshMaterialList { 1; 1; 0;;\n"
    "   Material Wood { 1;0.5;0.25;1;; 8; 0;0;0;; 0;0;0;;\n"
    "    TextureFilename { \"wood.png\"; }\n"
    "   }\n"
    "  }\n"
    " }\n"
    "}\n";

// The same file in the binary format's tokens.
class BinaryWriter {
 public:
  // doubles selects 8-byte float list entries, matching the "0064" header; otherwise entries are 4
  // bytes, matching "0032".
  explicit BinaryWriter(bool doubles) : doubles_(doubles) {}

  // Writes one bare token word, little-endian, such as a brace or a keyword.
  BinaryWriter& Token(uint16_t token) {
    Put16(token);
    return *this;
  }
  // Name token 1: the word, a 32-bit length, then the bytes with no terminator.
  BinaryWriter& Name(const std::string& name) {
    Put16(1);
    Put32(uint32_t(name.size()));
    bytes_ += name;
    return *this;
  }
  // Writers end a string with a ';' or ',' token word; the format's documentation shows that
  // token as a DWORD, which `dwordTerminators` writes instead.
  BinaryWriter& String(const std::string& text, uint16_t terminator = 20) {
    // String token 2: the length, the bytes, then the terminator word, a semicolon by default.
    Put16(2);
    Put32(uint32_t(text.size()));
    bytes_ += text;
    if (dwordTerminators_) {
      Put32(terminator);
    } else {
      Put16(terminator);
    }
    return *this;
  }
  BinaryWriter& DwordTerminators() {
    dwordTerminators_ = true;
    return *this;
  }
  // GUID token 5: the first three fields little-endian, then the last 8 bytes in the order given.
  BinaryWriter& Guid(uint32_t d1, uint16_t d2, uint16_t d3, const uint8_t (&d4)[8]) {
    Put16(5);
    Put32(d1);
    Put16(d2);
    Put16(d3);
    bytes_.append(reinterpret_cast<const char*>(d4), 8);
    return *this;
  }
  // Integer list token 6: a count, then each value as a 32-bit word, so one list can carry a whole
  // record's integers without separators.
  BinaryWriter& Integers(const std::vector<uint32_t>& values) {
    Put16(6);
    Put32(uint32_t(values.size()));
    for (uint32_t v : values) Put32(v);
    return *this;
  }
  // Float list token 7: a count, then values copied in host byte order, unlike the explicitly
  // little-endian words.
  BinaryWriter& Floats(const std::vector<double>& values) {
    Put16(7);
    Put32(uint32_t(values.size()));
    for (double v : values) {
      if (doubles_) {
        bytes_.append(reinterpret_cast<const char*>(&v), 8);
      } else {
        const float f = float(v);
        bytes_.append(reinterpret_cast<const char*>(&f), 4);
      }
    }
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  // Low byte first, so every word and dword is little-endian.
  void Put16(uint16_t v) {
    bytes_ += char(v & 0xFF);
    bytes_ += char(v >> 8);
  }
  void Put32(uint32_t v) {
    Put16(uint16_t(v & 0xFFFF));
    Put16(uint16_t(v >> 16));
  }

  bool doubles_;
  bool dwordTerminators_ = false;
  std::string bytes_;
};

// Token words for the punctuation and keywords written in the bodies below.
constexpr uint16_t kOpenBrace = 10, kCloseBrace = 11, kComma = 19, kSemicolon = 20, kTemplate = 31,
                   kFloat = 42, kLpstr = 49;

// Mirrors kTriangleText record by record, with list tokens replacing the text's separators. The
// matrix is one list of 16 floats and the faces one integer list {1 face, 3 corners, indices
// 0,1,2}. The material is 11 floats: 4 colour, power 8, then 3 specular and 3 emissive.
std::string TriangleBody(bool doubles) {
  // The last 8 bytes of the Vector template's GUID, in the order the text writes them.
  const uint8_t guidTail[8] = {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33};
  BinaryWriter w(doubles);
  w.Token(kTemplate).Name("Vector").Token(kOpenBrace).Guid(0x3D82AB5E, 0x62DA, 0x11CF, guidTail);
  for (const char* member : {"x", "y", "z"}) w.Token(kFloat).Name(member).Token(kSemicolon);
  w.Token(kCloseBrace);
  w.Name("Frame").Name("Root").Token(kOpenBrace);
  w.Name("FrameTransformMatrix").Token(kOpenBrace);
  w.Floats({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1}).Token(kCloseBrace);
  w.Name("Mesh").Name("Tri").Token(kOpenBrace);
  w.Integers({3}).Floats({0.5, 0, 0, 1, 0, 0, 0, 1, -0.25}).Integers({1, 3, 0, 1, 2});
  // Material list: one material, one face, and face 0 uses material 0.
  w.Name("MeshMaterialList").Token(kOpenBrace).Integers({1, 1, 0});
  w.Name("Material").Name("Wood").Token(kOpenBrace);
  w.Floats({1, 0.5, 0.25, 1, 8, 0, 0, 0, 0, 0, 0});
  w.Name("TextureFilename").Token(kOpenBrace).String("wood.png").Token(kCloseBrace);
  w.Token(kCloseBrace).Token(kCloseBrace).Token(kCloseBrace).Token(kCloseBrace);
  return w.Bytes();
}

// MSZIP blocks of at most `blockSize` bytes, each deflated with the block before it as its
// dictionary, behind the whole file's size.
std::string Mszip(const std::string& body, size_t blockSize) {
  std::string out;
  auto put16 = [&](size_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
  };
  // The declared size counts the 16-byte header in front of the blocks as well as the body; it is
  // written as two 16-bit halves, low half first.
  const size_t total = body.size() + 16;
  put16(total & 0xFFFF);
  put16(total >> 16);
  for (size_t at = 0; at < body.size(); at += blockSize) {
    const size_t length = std::min(blockSize, body.size() - at);
    z_stream z{};
    // Negative window bits produce raw deflate data without a zlib header.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (at > 0) {
      // The dictionary is the up to 32768 bytes just before the block, so a block may refer back
      // across the boundary; with 100-byte blocks, the block at 100 gets bytes 0 to 99.
      const size_t window = std::min<size_t>(at, 32768);
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(body.data() + at - window),
                           uInt(window));
    }
    // deflateBound sizes the buffer so that a single Z_FINISH call completes the block.
    std::vector<Bytef> packed(deflateBound(&z, uLong(length)));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + at));
    z.avail_in = uInt(length);
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    const size_t size = packed.size() - z.avail_out;
    deflateEnd(&z);
    // Each block starts with its uncompressed length and its packed length plus 2 for the "CK"
    // signature that follows.
    put16(length);
    put16(size + 2);
    out += "CK";
    out.append(reinterpret_cast<const char*>(packed.data()), size);
  }
  return out;
}

// A failure is recorded with the parser's message, but the mesh is still returned, so callers go
// on and may report further mismatches.
XMesh MustParse(const std::string& file) {
  XMesh mesh;
  std::string error;
  EXPECT_TRUE(ParseXFile(file.data(), file.size(), mesh, error)) << error;
  return mesh;
}

// Also checks that a failed parse leaves no positions in the mesh.
std::string ParseError(const std::string& file) {
  XMesh mesh;
  std::string error;
  EXPECT_FALSE(ParseXFile(file.data(), file.size(), mesh, error));
  EXPECT_TRUE(mesh.positions.empty());
  return error;
}

// Diffuse colours are compared byte for byte over 16 bytes; an unequal material count stops the
// comparison before the loop.
void ExpectSameMesh(const XMesh& a, const XMesh& b) {
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.indices, b.indices);
  EXPECT_EQ(a.attributes, b.attributes);
  ASSERT_EQ(a.materials.size(), b.materials.size());
  for (size_t i = 0; i < a.materials.size(); ++i) {
    EXPECT_EQ(a.materials[i].textureFile, b.materials[i].textureFile);
    EXPECT_EQ(std::memcmp(a.materials[i].diffuse, b.materials[i].diffuse, 16), 0);
    EXPECT_EQ(a.materials[i].power, b.materials[i].power);
  }
}

TEST(XFileBinary, ReadsAsItsTextWithFloatsAndWithDoubles) {
  const XMesh text = MustParse(kTriangleText);
  ASSERT_EQ(text.VertexCount(), 3u);
  EXPECT_EQ(text.positions[0], 2.0f);  // 0.5 doubled and moved by 1
  EXPECT_EQ(text.materials[0].textureFile, "wood.png");
  // Headers "0032" and "0064" select 4- and 8-byte floats, matching the writer's flag.
  ExpectSameMesh(MustParse("xof 0303bin 0032" + TriangleBody(false)), text);
  ExpectSameMesh(MustParse("xof 0303bin 0064" + TriangleBody(true)), text);
}

TEST(XFileBinary, CompressedTextAndBinaryAcrossSeveralBlocks) {
  const XMesh text = MustParse(kTriangleText);
  // Drops the 16-character "xof 0303txt 0032" header so that only the text body is compressed.
  const std::string body = std::string(kTriangleText).substr(16);
  ExpectSameMesh(MustParse("xof 0303tzip0032" + Mszip(body, 100)), text);
  ExpectSameMesh(MustParse("xof 0303bzip0032" + Mszip(TriangleBody(false), 64)), text);
  ExpectSameMesh(MustParse("xof 0303bzip0064" + Mszip(TriangleBody(true), 4096)), text);
}

TEST(XFileBinary, DamagedFilesSayWhatIsWrong) {
  // Cut anywhere, the binary file fails: a token or record cut short, or a mesh left open.
  const std::string binary = "xof 0303bin 0032" + TriangleBody(false);
  // Every prefix, from the header alone up to one byte short, must fail with a non-empty message.
  for (size_t length = 16; length < binary.size(); ++length) {
    XMesh mesh;
    std::string error;
    EXPECT_FALSE(ParseXFile(binary.data(), length, mesh, error)) << "length " << length;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(ParseError("xof 0303bin 0032" + std::string("\x63\x00", 2)),
            "binary X file has an unknown token 99");
  // Token 6 declares 0x0FFFFFFF integers with none following.
  EXPECT_EQ(ParseError("xof 0303bin 0032" + std::string("\x06\x00\xFF\xFF\xFF\x0F", 6)),
            "X file truncated in an integer list");
  EXPECT_EQ(ParseError("xof 0303bin 0016"), "unsupported X file float size '0016'");

  std::string compressed = Mszip(TriangleBody(false), 64);
  std::string unsigned_ = compressed;
  unsigned_[8] = 'X';  // the first block's 'CK'
  EXPECT_EQ(ParseError("xof 0303bzip0032" + unsigned_),
            "compressed X file block without its 'CK' signature");
  std::string damaged = compressed;
  // Offset 12 lies in the first block's deflate data, since the size dwords, the two length words
  // and "CK" fill offsets 0 to 9; only the message prefix is checked.
  damaged[12] = char(damaged[12] ^ 0x5A);
  EXPECT_NE(ParseError("xof 0303bzip0032" + damaged).find("compressed X file"), std::string::npos);
  // Dropping the last byte cuts the final block's deflate data short.
  EXPECT_EQ(ParseError("xof 0303bzip0032" + compressed.substr(0, compressed.size() - 1)),
            "X file truncated in a compressed block");
  std::string huge = compressed;
  huge[3] = char(0x7F);  // declares about 2 GiB
  EXPECT_NE(ParseError("xof 0303bzip0032" + huge).find("out of range"), std::string::npos);
}

// A skinned mesh as exporters write them: a template with a string member, strings in a texture
// name, an effect instance and its parameters, a skin's bone name, then a second frame and mesh
// that must still be read in step.
const char kSkinnedText[] =
    "xof 0303txt 0032\n"
    "template TextureFilename {\n <A42790E1-7810-11cf-8F52-0040333594A3>\n STRING filename;\n}\n"
    "Frame Root {\n"
    " Mesh Tri {\n"
    "  3; 0;0;0;, 1;0;0;, 0;1;0;;\n"
    "  1; 3;0,1,2;;\n"
    "  MeshMaterialList { 1; 1; 0;;\n"
    "   Material Wood { 1;0.5;0.25;1;; 8; 0;0;0;; 0;0;0;;\n"
    "    TextureFilename { \"wood.png\"; }\n"
    "    EffectInstance { \"skin.fx\";\n"
    "     EffectParamString { \"DiffuseMap\"; \"wood.png\"; }\n"
    "     EffectParamDWord { \"Passes\"; 2; }\n"
    "    }\n"
    "   }\n"
    "  }\n"
    "  XSkinMeshHeader { 1; 2; 1; }\n"
    "  SkinWeights { \"Bone\"; 3; 0,1,2; 1,1,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
    " }\n"
    " Frame Bone {\n"
    "  Mesh Second {\n"
    "   3; 0;0;1;, 1;0;1;, 0;1;1;;\n"
    "   1; 3;2,1,0;;\n"
    "   MeshMaterialList { 1; 1; 0;;\n"
    "    Material Stone { 0.5;0.5;0.5;1;; 4; 0;0;0;; 0;0;0;;\n"
    "     TextureFilename { \"stone, grey.dds\"; }\n"
    "    }\n"
    "   }\n"
    "  }\n"
    " }\n"
    "}\n";

// Mirrors kSkinnedText; with dwordTerminators, each string's terminator is written as a DWORD. The
// texture name "stone, grey.dds" is closed with a comma token and the other strings with
// semicolons, so both terminators must be accepted.
std::string SkinnedBody(bool dwordTerminators) {
  const uint8_t guidTail[8] = {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3};
  BinaryWriter w(false);
  if (dwordTerminators) w.DwordTerminators();
  w.Token(kTemplate).Name("TextureFilename").Token(kOpenBrace);
  w.Guid(0xA42790E1, 0x7810, 0x11CF, guidTail).Token(kLpstr).Name("filename").Token(kSemicolon);
  w.Token(kCloseBrace);
  w.Name("Frame").Name("Root").Token(kOpenBrace);
  w.Name("Mesh").Name("Tri").Token(kOpenBrace);
  w.Integers({3}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).Integers({1, 3, 0, 1, 2});
  w.Name("MeshMaterialList").Token(kOpenBrace).Integers({1, 1, 0});
  w.Name("Material").Name("Wood").Token(kOpenBrace);
  w.Floats({1, 0.5, 0.25, 1, 8, 0, 0, 0, 0, 0, 0});
  w.Name("TextureFilename").Token(kOpenBrace).String("wood.png").Token(kCloseBrace);
  w.Name("EffectInstance").Token(kOpenBrace).String("skin.fx");
  w.Name("EffectParamString").Token(kOpenBrace).String("DiffuseMap").String("wood.png");
  w.Token(kCloseBrace);
  w.Name("EffectParamDWord").Token(kOpenBrace).String("Passes").Integers({2}).Token(kCloseBrace);
  w.Token(kCloseBrace).Token(kCloseBrace).Token(kCloseBrace);
  w.Name("XSkinMeshHeader").Token(kOpenBrace).Integers({1, 2, 1}).Token(kCloseBrace);
  // The skin's indices go into one list, a count of 3 and then 0,1,2; its 3 weights and 16 matrix
  // values go into one 19-float list.
  w.Name("SkinWeights").Token(kOpenBrace).String("Bone").Integers({3, 0, 1, 2});
  w.Floats({1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Token(kCloseBrace);
  w.Token(kCloseBrace);
  w.Name("Frame").Name("Bone").Token(kOpenBrace);
  w.Name("Mesh").Name("Second").Token(kOpenBrace);
  w.Integers({3}).Floats({0, 0, 1, 1, 0, 1, 0, 1, 1}).Integers({1, 3, 2, 1, 0});
  w.Name("MeshMaterialList").Token(kOpenBrace).Integers({1, 1, 0});
  w.Name("Material").Name("Stone").Token(kOpenBrace);
  w.Floats({0.5, 0.5, 0.5, 1, 4, 0, 0, 0, 0, 0, 0});
  w.Name("TextureFilename").Token(kOpenBrace).String("stone, grey.dds", kComma);
  w.Token(kCloseBrace).Token(kCloseBrace).Token(kCloseBrace).Token(kCloseBrace);
  w.Token(kCloseBrace).Token(kCloseBrace);
  return w.Bytes();
}

TEST(XFileBinary, StringsInTexturesEffectsAndSkinsKeepTheReadInStep) {
  // Both meshes land in one XMesh: 3 + 3 vertices and one material each, the second's name keeping
  // its embedded comma.
  const XMesh text = MustParse(kSkinnedText);
  ASSERT_EQ(text.VertexCount(), 6u);
  ASSERT_EQ(text.materials.size(), 2u);
  EXPECT_EQ(text.materials[0].textureFile, "wood.png");
  EXPECT_EQ(text.materials[1].textureFile, "stone, grey.dds");
  // Each terminator width is read both plain and compressed in 100-byte blocks.
  for (bool dwordTerminators : {false, true}) {
    SCOPED_TRACE(dwordTerminators ? "DWORD terminators" : "WORD terminators");
    const std::string body = SkinnedBody(dwordTerminators);
    ExpectSameMesh(MustParse("xof 0303bin 0032" + body), text);
    ExpectSameMesh(MustParse("xof 0303bzip0032" + Mszip(body, 100)), text);
  }
}

TEST(XFileNames, TemplateNamesMatchWhateverTheirCase) {
  std::string text = kTriangleText;
  // Changes the case of the first occurrence of each name, which are 15 and 16 characters long;
  // the texture must still be found.
  text.replace(text.find("TextureFilename"), 15, "TextureFileName");
  text.replace(text.find("MeshMaterialList"), 16, "meshmateriallist");
  EXPECT_EQ(MustParse(text).materials[0].textureFile, "wood.png");
}

}  // namespace
}  // namespace ember
