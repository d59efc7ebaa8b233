BEGIN
  a := b { why } + c;
  a := b{tight}+c;
  p := q{x}.r;
  f({first} x, (*second*) y);
  s := 'it'{c}'s';
  x := {before} 1 {after};
END.
