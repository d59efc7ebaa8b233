// The small program the documentation's pictures format and show.
#pragma once

namespace quorlin::testing {

inline constexpr const char* SampleProgram =
    "program Demo;\r\n"
    "uses crt;\r\n"
    "const n=10;\r\n"
    "var i,total:integer;\r\n"
    "procedure show(x:integer); begin writeln('valore: ',x) end;\r\n"
    "begin total:=0; for i:=1 to n do begin total:=total+i; if total>20 then show(total) end;\r\n"
    "repeat dec(total,7) until total<0; writeln('fine') end.\r\n";

}  // namespace quorlin::testing
