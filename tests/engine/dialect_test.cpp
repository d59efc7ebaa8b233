// The dialect --dialect=auto reads from a source: its first mode directive,
// else its file name.
#include <gtest/gtest.h>

#include "engine/dialect.h"

namespace {

using namespace quorlin;

TEST(DetectDialect, FirstModeDirectiveThenTheFileName) {
  const struct {
    const char* source;
    const char* name;
    DialectCode dialect;
  } cases[] = {
      {"{$MODE OBJFPC}\nunit u;", "u.pas", DialectObjFpc},
      {"unit u;\n{$mode objfpc}{$H+}\n", "u.pp", DialectObjFpc},
      {"{$Mode Delphi}", "u.pas", DialectDelphi},
      {"{$MODE DELPHIUNICODE}", "u.pas", DialectDelphi},
      {"(*$MODE OBJFPC*)", "u.pas", DialectObjFpc},
      {"{$ifdef fpc}{$mode delphi}{$endif}", "u.pas", DialectDelphi},
      {"{$MODE TP}{$MODE OBJFPC}", "u.pas", DialectTp},  // the first one counts
      {"{$MODE FPC}", "u.dpr", DialectTp},
      {"{$MODE MACPAS}", "u.pas", DialectTp},
      {"program p;", "p.dpr", DialectDelphi},
      {"package p;", "dir/P.DPK", DialectDelphi},
      {"program p;", "p.lpr", DialectTp},
      {"program p;", "dpr", DialectTp},
      {"", "", DialectTp},
      // Not directives: in a comment, a line comment, a string; not a mode.
      {"{ {$mode objfpc} }", "u.pas", DialectTp},
      {"// {$mode objfpc}\n", "u.pas", DialectTp},
      {"(* {$mode objfpc} *)", "u.pas", DialectTp},
      {"s := '{$mode objfpc}';", "u.pas", DialectTp},
      {"{$MODESWITCH ADVANCEDRECORDS}", "u.pas", DialectTp},
      {"{$MODEOBJFPC}", "u.pas", DialectTp},
      {"{$mode objfpc", "u.pas", DialectObjFpc},  // unclosed, at the end
      // Marks past long plain stretches, and at a sixteen-byte group's edges.
      {"program averylongprogramname; begin end. {$mode delphi}", "u.pas", DialectDelphi},
      {"abcdefghijklmno{$mode objfpc}", "u.pas", DialectObjFpc},
      {"abcdefghijklmnop{$mode objfpc}", "u.pas", DialectObjFpc},
      {"abcdefghijklmnopqrstu 'a string {$mode objfpc} in it' x := 1;", "u.pas", DialectTp},
      {"writeln(aaaaaaaaaaaaaaaa / bbbbbbbbbbbbbbbbbbbbbb); // {$mode objfpc}", "u.pas", DialectTp},
      {"x := 'abcdefghijklmnopqrst''{$mode delphi}'; y := 2; {$mode objfpc}", "u.pas", DialectObjFpc},
      // "$mode" spelt out anywhere but in a mode directive.
      {"{ $MODE objfpc } {$H+}", "u.pas", DialectTp},
      {"'$mode objfpc' (*$mOdE delphi*)", "u.pas", DialectDelphi},
      {"{$mode", "u.dpr", DialectDelphi},
      {"x := $mode; {$mode objfpc}", "u.pas", DialectObjFpc},
      {"{$mode objfpc} '$mode delphi'", "u.pas", DialectObjFpc},
  };
  for (const auto& c : cases) EXPECT_EQ(c.dialect, DetectDialect(c.source, c.name)) << c.source << " / " << c.name;
}

}  // namespace
