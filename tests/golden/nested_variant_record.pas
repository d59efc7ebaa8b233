UNIT U;
INTERFACE
TYPE R = RECORD CASE a: Boolean OF
 false: (b: Byte);
 true: (c: (x, y); CASE Byte OF 0: (d: Byte); 1: (e: Word));
 END;
IMPLEMENTATION
VAR v: R;
END.
