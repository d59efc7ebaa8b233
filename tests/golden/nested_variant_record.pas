TYPE R = RECORD CASE a: Boolean OF
 false: (b: Byte);
 true: (c: Byte; CASE Byte OF 0: (d: Byte); 1: (e: Word));
 END;
VAR x: R;
