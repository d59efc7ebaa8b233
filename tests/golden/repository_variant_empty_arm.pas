type
  r = record
    case t of
      top_none   : ();
      top_reg : (reg: word);
      top_x   : ();
  end;
