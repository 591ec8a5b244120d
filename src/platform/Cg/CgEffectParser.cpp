/*
 * Reads effect text into plain descriptions of parameters, techniques, passes and shared code. The
 * Lexer cuts the text into tokens, and the Parser, holding one token ahead, has a method for each
 * construct that consumes exactly its own tokens. Any mistake throws a ParseError carrying a line,
 * and parse turns it into a listing, so reading stops at the first error. Shader programs between
 * <<< and >>> are taken as raw text and not examined.
 */
#include "platform/Cg/CgEffectParser.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace CgFile {

int valueCount(Kind kind)
{
   switch (kind) {
   case Kind::Float:
   case Kind::Int:
   case Kind::Bool:
      return 1;
   case Kind::Float2:
      return 2;
   case Kind::Float3:
      return 3;
   case Kind::Float4:
      return 4;
   // Zero marks the kinds without numbers: strings, textures and samplers. Annotation checks here
   // and the parameter setters rely on it.
   default:
      return 0;
   }
}

namespace {

enum class Tok
{
   End,
   Name,
   Number,
   String,
   Program,
   Punct
};

// Starts as End, so next() can return a fresh token as it is when the text runs out.
struct Token
{
   Tok type = Tok::End;
   std::string text;
   float number = 0.0f;
   int line = 1;
};

// Thrown by lexer and parser alike and caught only in parse.
struct ParseError
{
   int line;
   std::string message;
};

class Lexer
{
public:
   explicit Lexer(const std::string& text) : text_(text) {}

   Token next()
   {
      skipBlanks();
      Token t;
      // Set after the blanks are skipped, so a token that spans lines reports the one it starts
      // on.
      t.line = line_;
      if (pos_ >= text_.size())
         return t;
      const char c = text_[pos_];
      // Tested before the punctuation, or the opening would come out as three separate '<' tokens.
      if (text_.compare(pos_, 3, "<<<") == 0) {
         const size_t end = text_.find(">>>", pos_ + 3);
         if (end == std::string::npos)
            throw ParseError{line_, "program not closed with >>>"};
         t.type = Tok::Program;
         t.text = text_.substr(pos_ + 3, end - pos_ - 3);
         // Newlines inside a program count too, or errors after it would name too early a line.
         countLines(pos_, end + 3);
         pos_ = end + 3;
         return t;
      }
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
         const size_t start = pos_;
         while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
         t.type = Tok::Name;
         t.text = text_.substr(start, pos_ - start);
         return t;
      }
      // A sign belongs to the number, as there are no expressions. A lone '-' passes this test,
      // but strtof then consumes nothing and the character is reported.
      if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
         const char* begin = text_.c_str() + pos_;
         char* end = nullptr;
         const float value = std::strtof(begin, &end);
         if (end == begin)
            throw ParseError{line_, std::string("unexpected '") + c + "'"};
         pos_ += size_t(end - begin);
         // The suffix is dropped: "0.5f" gives 0.5 and is not followed by a name "f".
         if (pos_ < text_.size() && (text_[pos_] == 'f' || text_[pos_] == 'F'))
            ++pos_;
         t.type = Tok::Number;
         t.number = value;
         t.text = std::string(begin, size_t(end - begin));
         return t;
      }
      if (c == '"') {
         ++pos_;
         while (pos_ < text_.size() && text_[pos_] != '"') {
            char ch = text_[pos_++];
            if (ch == '\n')
               throw ParseError{line_, "string not closed"};
            // A backslash makes \n and \t; before any other character it gives that character, so
            // \" puts a quote in the string without ending it.
            if (ch == '\\' && pos_ < text_.size()) {
               ch = text_[pos_++];
               if (ch == 'n')
                  ch = '\n';
               else if (ch == 't')
                  ch = '\t';
            }
            t.text.push_back(ch);
         }
         if (pos_ >= text_.size())
            throw ParseError{line_, "string not closed"};
         ++pos_;
         t.type = Tok::String;
         return t;
      }
      if (std::string("{}<>;=:,").find(c) != std::string::npos) {
         ++pos_;
         t.type = Tok::Punct;
         t.text = std::string(1, c);
         return t;
      }
      throw ParseError{line_, std::string("unexpected '") + c + "'"};
   }

private:
   // Keeps line_ in step when pos_ jumps over a whole stretch of text.
   void countLines(size_t from, size_t to)
   {
      for (size_t i = from; i < to && i < text_.size(); ++i) {
         if (text_[i] == '\n')
            ++line_;
      }
   }

   void skipBlanks()
   {
      while (pos_ < text_.size()) {
         const char c = text_[pos_];
         if (c == '\n') {
            ++line_;
            ++pos_;
         }
         else if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos_;
         }
         else if (text_.compare(pos_, 2, "//") == 0) {
            // Stops at the newline and leaves it for the next round, which counts it.
            while (pos_ < text_.size() && text_[pos_] != '\n')
               ++pos_;
         }
         else if (text_.compare(pos_, 2, "/*") == 0) {
            const size_t end = text_.find("*/", pos_ + 2);
            if (end == std::string::npos)
               throw ParseError{line_, "comment not closed"};
            countLines(pos_, end);
            pos_ = end + 2;
         }
         else {
            return;
         }
      }
   }

   // A reference, not a copy: the text must outlive the lexer.
   const std::string& text_;
   size_t pos_ = 0;
   int line_ = 1;
};

// All three texture words give one kind, so their dimension is not kept. On an unknown word kind
// is left alone.
bool kindOf(const std::string& word, Kind& kind)
{
   static const struct
   {
      const char* word;
      Kind kind;
   } kinds[] = {{"float", Kind::Float},         {"float2", Kind::Float2},       {"float3", Kind::Float3},
                {"float4", Kind::Float4},       {"int", Kind::Int},             {"bool", Kind::Bool},
                {"string", Kind::String},       {"texture", Kind::Texture},     {"texture2D", Kind::Texture},
                {"texture3D", Kind::Texture},   {"sampler2D", Kind::Sampler2D}, {"sampler3D", Kind::Sampler3D}};
   for (const auto& k : kinds) {
      if (word == k.word) {
         kind = k.kind;
         return true;
      }
   }
   return false;
}

class Parser
{
public:
   // Loads the first token at once, so tok_ is always the next one not yet consumed. This can
   // already throw.
   explicit Parser(const std::string& text) : lexer_(text) { advance(); }

   Effect parseFile()
   {
      Effect effect;
      while (tok_.type != Tok::End) {
         if (isName("technique"))
            effect.techniques.push_back(parseTechnique());
         else if (isName("code")) {
            advance();
            effect.code.push_back(expect(Tok::Program, "a program in <<< >>>").text);
            skipOptional(";");
         }
         else
            effect.parameters.push_back(parseParameter(effect));
      }
      return effect;
   }

private:
   void advance() { tok_ = lexer_.next(); }

   bool isName(const char* word) const { return tok_.type == Tok::Name && tok_.text == word; }
   bool isPunct(const char* p) const { return tok_.type == Tok::Punct && tok_.text == p; }

   // Blames the current token's line. Where that token is already consumed, the methods throw with
   // a line they saved.
   [[noreturn]] void fail(const std::string& message) const { throw ParseError{tok_.line, message}; }

   std::string describe() const
   {
      switch (tok_.type) {
      case Tok::End:
         return "end of file";
      case Tok::Program:
         return "a program";
      case Tok::String:
         return "\"" + tok_.text + "\"";
      default:
         return "'" + tok_.text + "'";
      }
   }

   Token expect(Tok type, const char* what)
   {
      if (tok_.type != type)
         fail(std::string("expected ") + what + ", found " + describe());
      // Copied before advance overwrites tok_.
      Token t = tok_;
      advance();
      return t;
   }

   void expectPunct(const char* p)
   {
      if (!isPunct(p))
         fail(std::string("expected '") + p + "', found " + describe());
      advance();
   }

   void skipOptional(const char* p)
   {
      if (isPunct(p))
         advance();
   }

   // A string, a list in braces or a single scalar. The kind is not known here; checkValue
   // compares the two afterwards.
   Value parseValue()
   {
      Value v;
      if (tok_.type == Tok::String) {
         v.isString = true;
         v.text = tok_.text;
         advance();
      }
      else if (isPunct("{")) {
         advance();
         while (!isPunct("}")) {
            v.numbers.push_back(parseScalar());
            // A comma is needed between numbers and allowed after the last: {1, 2,} gives two.
            if (!isPunct("}"))
               expectPunct(",");
         }
         advance();
      }
      else {
         v.numbers.push_back(parseScalar());
      }
      return v;
   }

   float parseScalar()
   {
      // The words become 1 and 0 for any numeric kind, so a float may be given as true.
      if (isName("true") || isName("false")) {
         const float f = tok_.text == "true" ? 1.0f : 0.0f;
         advance();
         return f;
      }
      return expect(Tok::Number, "a number").number;
   }

   void checkValue(Kind kind, const Value& value, int line) const
   {
      if (kind == Kind::String) {
         if (!value.isString)
            throw ParseError{line, "a string value is needed"};
      }
      else if (value.isString)
         throw ParseError{line, "a numeric value is needed"};
      else if (value.numbers.size() != size_t(valueCount(kind)))
         throw ParseError{line, "expected " + std::to_string(valueCount(kind)) + " values, found " +
                                   std::to_string(value.numbers.size())};
   }

   std::vector<Annotation> parseAnnotations()
   {
      std::vector<Annotation> list;
      if (!isPunct("<"))
         return list;
      advance();
      while (!isPunct(">")) {
         Annotation a;
         a.line = tok_.line;
         const Token type = expect(Tok::Name, "an annotation type");
         // Only numeric kinds and strings can be annotations; texture and sampler types are
         // refused like unknown words.
         if (!kindOf(type.text, a.kind) || (valueCount(a.kind) == 0 && a.kind != Kind::String))
            throw ParseError{type.line, "unknown annotation type '" + type.text + "'"};
         a.name = expect(Tok::Name, "an annotation name").text;
         expectPunct("=");
         a.value = parseValue();
         checkValue(a.kind, a.value, a.line);
         expectPunct(";");
         list.push_back(std::move(a));
      }
      advance();
      return list;
   }

   // The parts come in a fixed order: type, name, then optionally a semantic, annotations and a
   // value, and the semicolon.
   Parameter parseParameter(const Effect& effect)
   {
      Parameter p;
      p.line = tok_.line;
      const Token type = expect(Tok::Name, "a declaration");
      if (!kindOf(type.text, p.kind))
         throw ParseError{type.line, "unknown type '" + type.text + "'"};
      p.name = expect(Tok::Name, "a name").text;
      if (isPunct(":")) {
         advance();
         p.semantic = expect(Tok::Name, "a semantic").text;
      }
      p.annotations = parseAnnotations();
      if (isPunct("=")) {
         advance();
         if (p.kind == Kind::Sampler2D || p.kind == Kind::Sampler3D)
            parseSamplerState(p, effect);
         else if (p.kind == Kind::Texture)
            fail("a texture takes no value");
         else {
            p.value = parseValue();
            checkValue(p.kind, p.value, p.line);
         }
      }
      expectPunct(";");
      return p;
   }

   void parseSamplerState(Parameter& p, const Effect& effect)
   {
      if (!isName("sampler_state"))
         fail("expected sampler_state, found " + describe());
      advance();
      expectPunct("{");
      while (!isPunct("}")) {
         StateAssignment s;
         const Token state = expect(Tok::Name, "a sampler state");
         s.state = state.text;
         expectPunct("=");
         // The forms are <name>, a bare name such as Linear, or a number. A name goes to s.name
         // with or without brackets.
         if (isPunct("<")) {
            advance();
            s.name = expect(Tok::Name, "a texture name").text;
            expectPunct(">");
         }
         else if (tok_.type == Tok::Name) {
            s.name = tok_.text;
            advance();
         }
         else {
            s.number = expect(Tok::Number, "a state value").number;
            s.isNumber = true;
         }
         // Only textures declared earlier count, so a sampler must follow its texture; build
         // relies on this to link the two. The names of other states are not checked.
         if (s.state == "Texture") {
            bool known = false;
            for (const Parameter& q : effect.parameters)
               known = known || (q.kind == Kind::Texture && q.name == s.name);
            if (!known)
               throw ParseError{state.line, "unknown texture '" + s.name + "'"};
         }
         expectPunct(";");
         p.states.push_back(std::move(s));
      }
      advance();
   }

   Technique parseTechnique()
   {
      Technique t;
      t.line = tok_.line;
      advance();
      // A technique must have a name, while a pass may go without one.
      t.name = expect(Tok::Name, "a technique name").text;
      t.annotations = parseAnnotations();
      expectPunct("{");
      while (!isPunct("}")) {
         if (!isName("pass"))
            fail("expected pass, found " + describe());
         t.passes.push_back(parsePass());
      }
      advance();
      skipOptional(";");
      return t;
   }

   Pass parsePass()
   {
      Pass p;
      p.line = tok_.line;
      advance();
      // A pass without a name goes straight on to '<' or '{', neither of which is a Name token.
      if (tok_.type == Tok::Name)
         p.name = expect(Tok::Name, "a pass name").text;
      p.annotations = parseAnnotations();
      expectPunct("{");
      while (!isPunct("}")) {
         const Token which = expect(Tok::Name, "VertexProgram or FragmentProgram");
         expectPunct("=");
         const Token program = expect(Tok::Program, "a program in <<< >>>");
         expectPunct(";");
         if (which.text == "VertexProgram")
            p.vertexProgram = program.text;
         else if (which.text == "FragmentProgram") {
            p.fragmentProgram = program.text;
            // Records that the program was given, which cgValidateTechnique demands of each pass.
            // If a program is given twice, the last one stands.
            p.hasFragmentProgram = true;
         }
         else
            throw ParseError{which.line, "unknown pass state '" + which.text + "'"};
      }
      advance();
      skipOptional(";");
      return p;
   }

   Lexer lexer_;
   Token tok_;
};

} // namespace

ParseResult parse(const std::string& text, const std::string& fileName)
{
   ParseResult result;
   try {
      // Made inside the try because the constructor reads the first token.
      Parser parser(text);
      result.effect = parser.parseFile();
      // Set only after the whole text is read; on an error the assignment above never happens, so
      // no half-read effect gets out.
      result.ok = true;
   }
   catch (const ParseError& e) {
      result.listing = fileName + "(" + std::to_string(e.line) + ") : error: " + e.message + "\n";
   }
   return result;
}

} // namespace CgFile
