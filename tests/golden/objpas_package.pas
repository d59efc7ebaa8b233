package ShapesPkg;
{$R *.res}
requires
  rtl, vcl;
contains
  Shapes in 'Shapes.pas',
  Shapes.Draw in 'Shapes.Draw.pas';
end.
